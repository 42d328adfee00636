// The keyboard buffer every front end presses its keys into: what the reads give after a close and
// a break, whatever else is waiting. (Its 15 places and two-code keys are tested through the
// window's shared buffer and the headless runs.)
#include "keyboard/keyboard_buffer.h"

#include <gtest/gtest.h>

#include "base/program_end.h"

namespace kudlen {
namespace {

TEST(KeyboardBuffer, AFullBufferRefusesTheKeyAndSaysSo) {
  KeyboardBuffer keys;
  for (size_t i = 0; i < KeyboardBuffer::kSize; ++i) EXPECT_TRUE(keys.Press(CharacterKey('a')));
  EXPECT_FALSE(keys.Press(CharacterKey('b')));
  EXPECT_EQ(keys.waiting(), KeyboardBuffer::kSize);
}

TEST(KeyboardBuffer, ACloseWinsOverWaitingKeysAndABreakAndStays) {
  KeyboardBuffer keys;
  keys.Press(ExtendedKey(kKeyF1));
  EXPECT_EQ(keys.TakeKey(), 0);
  keys.Break();
  keys.RequestClose();
  for (int read = 0; read < 2; ++read) {
    ASSERT_TRUE(keys.Ready());
    EXPECT_THROW(keys.TakeKey(), CloseRequested) << "read " << read;
  }
}

TEST(KeyboardBuffer, ABreakWinsOverTheSecondCodeStillToCome) {
  KeyboardBuffer keys;
  keys.Press(ExtendedKey(kKeyRight));
  EXPECT_EQ(keys.TakeKey(), 0);
  keys.Break();
  try {
    keys.TakeKey();
    ADD_FAILURE() << "the break did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 255);
    EXPECT_EQ(end.text, "^C\n");
  }
  EXPECT_FALSE(keys.Ready()) << "the second code should have gone with the break";
}

}  // namespace
}  // namespace kudlen
