// The window's keyboard buffer, shared between threads: 15 keys, two-code extended keys, the break
// and the close.
#include "platform/shared_keyboard.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/program_end.h"

namespace kudlen {
namespace {

using std::chrono::milliseconds;

// Drives a SharedKeyboard from the test's own thread, while helper threads press keys, break,
// interrupt or close it. Keys go in as pairs of codes, where a first code of 0 marks an extended
// key, and WaitKey hands them back one code at a time. A break, an interrupt or a close reaches
// the reading side as an exception thrown out of WaitKey or PauseUntil. The helper threads hold
// the keyboard by reference, so each is joined before its test returns.
KeyCodes Char(int c) { return {uint8_t(c), 0}; }
KeyCodes Ext(int second) { return {0, uint8_t(second)}; }

// The deadline has already come, so this polls instead of blocking, and it takes no code out of
// the buffer.
bool KeyWaiting(SharedKeyboard& keys) { return keys.WaitForKeyUntil(Now()); }

TEST(SharedKeyboard, HoldsFifteenKeysInOrderAndDropsTheNext) {
  SharedKeyboard keys;
  for (int i = 0; i < 16; ++i) keys.Press(Char('a' + i));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keys.WaitKey(), 'a' + i);
  EXPECT_FALSE(KeyWaiting(keys)) << "the sixteenth key should have been dropped";
}

TEST(SharedKeyboard, AnExtendedKeyIsOneOfTheFifteenAndGivesTwoCodes) {
  SharedKeyboard keys;
  keys.Press(Ext(77));
  // With the extended key these make 15 keys but 16 codes, so a limit counted in codes would lose
  // the last Enter.
  for (int i = 0; i < 14; ++i) keys.Press(Char(13));
  keys.Press(Char(27));  // the sixteenth: dropped
  EXPECT_EQ(keys.WaitKey(), 0);
  EXPECT_TRUE(KeyWaiting(keys));
  EXPECT_EQ(keys.WaitKey(), 77);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(keys.WaitKey(), 13);
  EXPECT_FALSE(KeyWaiting(keys));
}

TEST(SharedKeyboard, ABreakDropsTheWaitingKeysAndEndsWith255AndTheMark) {
  SharedKeyboard keys;
  keys.Press(Ext(59));
  EXPECT_EQ(keys.WaitKey(), 0);  // F1's second code is still to come
  // The break now has both a half-read key and a whole one to drop.
  keys.Press(Char(27));
  keys.Break();
  try {
    keys.WaitKey();
    ADD_FAILURE() << "the break did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 255);
    EXPECT_EQ(end.text, "^C\n");
  }
  EXPECT_FALSE(KeyWaiting(keys)) << "the keys waiting at the break should be gone";
}

TEST(SharedKeyboard, ABreakWhileTheGameWaitsEndsTheWaitAtOnce) {
  SharedKeyboard keys;
  std::thread breaker([&] {
    // Gives the main thread time to block in WaitKey; if the break comes first, WaitKey still
    // throws.
    std::this_thread::sleep_for(milliseconds(20));
    keys.Break();
  });
  EXPECT_THROW(keys.WaitKey(), ProgramEnd);
  breaker.join();
}

TEST(SharedKeyboard, ABreakDuringAPauseWaitsForTheNextKeyRead) {
  SharedKeyboard keys;
  keys.Break();
  EXPECT_NO_THROW(keys.PauseUntil(Now() + milliseconds(1)));
  try {
    keys.WaitKey();
    ADD_FAILURE() << "the break did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.text, "^C\n");
  }
}

// Ctrl+C in the terminal is a break that does not wait for the next key read.
TEST(SharedKeyboard, AnInterruptEndsAPauseEarlyAsABreak) {
  SharedKeyboard keys;
  // Left unread so that the check after the pause can show that the interrupt drops waiting keys.
  keys.Press(Char(13));
  std::thread interrupter([&] {
    std::this_thread::sleep_for(milliseconds(20));
    keys.Interrupt();
  });
  const TimePoint start = Now();
  try {
    keys.PauseUntil(start + std::chrono::seconds(30));
    ADD_FAILURE() << "the interrupt did not end the pause";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 255);
    EXPECT_EQ(end.text, "^C\n");
  }
  EXPECT_LT(Now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(KeyWaiting(keys));
  interrupter.join();
}

TEST(SharedKeyboard, ACloseEndsAPauseEarlyAndEveryWaitAfterIt) {
  SharedKeyboard keys;
  std::thread closer([&] {
    std::this_thread::sleep_for(milliseconds(20));
    keys.RequestClose();
  });
  const TimePoint start = Now();
  EXPECT_THROW(keys.PauseUntil(start + std::chrono::seconds(30)), CloseRequested);
  EXPECT_LT(Now() - start, std::chrono::seconds(25)) << "the pause ran on after the close";
  closer.join();
  // A key pressed after the close must not be returned in place of the exception.
  keys.Press(Char(13));
  EXPECT_THROW(keys.WaitKey(), CloseRequested);
  EXPECT_THROW(keys.PauseUntil(Now() + milliseconds(1)), CloseRequested);
}

TEST(SharedKeyboard, APauseNeverEndsBeforeItsDeadlineWhateverKeysArrive) {
  SharedKeyboard keys;
  std::thread typist([&] {
    for (int i = 0; i < 20; ++i) {
      keys.Press(Char('x'));
      std::this_thread::sleep_for(milliseconds(1));
    }
  });
  // A pause of 0 ms covers a deadline that has already passed when PauseUntil is called.
  for (int ms : {0, 1, 5, 30}) {
    const TimePoint deadline = Now() + milliseconds(ms);
    keys.PauseUntil(deadline);
    EXPECT_GE(Now(), deadline) << ms << " ms";
  }
  typist.join();
  // After the join all 20 presses are made and none was read, so the buffer is exactly full.
  EXPECT_EQ(keys.waiting(), kudlen::KeyboardBuffer::kSize) << "keys typed during pauses are kept";
}

}  // namespace
}  // namespace kudlen
