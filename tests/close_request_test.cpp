// Closing the window: the game leaves as Esc would, without its tones, keeping a whole pet.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/program_end.h"
#include "driver/game.h"
#include "platform/headless/headless_services.h"
#include "replay.h"

namespace kudlen::testing {
using namespace kudlen::headless;
namespace {

// The headless services, with the window closed at the n-th wait (a key wait or a pause).
class ClosingServices : public HeadlessServices {
 public:
  ClosingServices(std::vector<ScriptedKey> keys, int close_at_wait)
      : HeadlessServices(std::move(keys), *ParseClock("2026-03-05 10:00:00")),
        close_at_(close_at_wait) {}
  uint8_t WaitKey() override {
    Wait();
    return HeadlessServices::WaitKey();
  }
  void PauseMs(int ms) override {
    Wait();
    HeadlessServices::PauseMs(ms);
  }

 private:
  void Wait() {
    if (++waits_ == close_at_) throw CloseRequested{};
  }
  int close_at_;
  int waits_ = 0;
};

// A pet last reckoned the day before: loading it moves its date to today and ages it by one.
PetRecord YesterdaysPet() { return TestPet(50, 60, 20, 4, {2026, 3, 4}); }

struct CloseCase {
  const char* what;
  bool with_pet;  // a save file at the start
  const char* keys;
  int close_at_wait;
  std::optional<PetRecord> saved;  // the file afterwards; nullopt: none
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

PetRecord Reckoned() { return TestPet(50, 60, 20, 5); }

PetRecord NewPet() {
  PetRecord pet = TestPet(7, 42, 9, 1);
  LogEveryAction(pet, kReplayDay);
  return pet;
}

class Close : public ::testing::TestWithParam<CloseCase> {};

TEST_P(Close, KeepsAWholePetAndNothingElse) {
  const CloseCase& c = GetParam();
  GameDir dir;
  if (c.with_pet) dir.Write("kudlen.dat", SaveFileBytes(YesterdaysPet()));
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Screen screen;
  ClosingServices io(*ParseKeyList(c.keys), c.close_at_wait);
  std::vector<GameEnd> told;  // the end-of-game hook's
  const int code =
      RunGame(screen, io, "kudlen", nullptr, [&told](const GameEnd& end) { told.push_back(end); });
  std::filesystem::current_path(before);
  EXPECT_EQ(code, 0);
  // The hook is told once that the window closed, with the pet saved, or none when no pet was.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].how, GameEnding::kClosed);
  EXPECT_EQ(told[0].exit_code, 0);
  const bool pet_told = c.saved && c.close_at_wait > 1;
  EXPECT_EQ(told[0].record.has_value(), pet_told);
  if (pet_told && told[0].record) {
    EXPECT_EQ(*told[0].record, *c.saved);
  }
  EXPECT_EQ(told[0].new_pets, c.with_pet ? 0 : int(c.saved.has_value()));
  // Leaving by the window has no tones of its own.
  if (std::string(c.keys).find("esc") == std::string::npos) {
    for (const SpeakerSwitch& s : io.tone_log()) EXPECT_NE(s.hertz, 300);
  }
  if (c.saved) {
    EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")), *c.saved);
  } else {
    EXPECT_FALSE(dir.Exists("kudlen.dat"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Window, Close,
    ::testing::Values(
        CloseCase{"on the opening picture: nothing is saved", true, "x", 1, YesterdaysPet()},
        CloseCase{"in the menu: the reckoned pet is saved", true, "x", 2, Reckoned()},
        CloseCase{"during the greeting: no pet yet", false, "x", 2, std::nullopt},
        CloseCase{"during the new pet's pause: the new pet is saved", false, "x", 3, NewPet()},
        CloseCase{"in the new pet's first menu", false, "x", 4, NewPet()},
        CloseCase{"after N, during the greeting: no pet", true, "x,n", 4, std::nullopt},
        CloseCase{"during the Esc tones: saved once, as Esc would", true, "x,esc", 3, Reckoned()}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A pet dies in the reckoning (more than seven days away): the ending screen saves nothing.
TEST(Close, OnTheEndingScreenNothingIsSaved) {
  GameDir dir;
  PetRecord gone = YesterdaysPet();
  gone.ReckonMonth() = 1;  // away since January
  dir.Write("kudlen.dat", SaveFileBytes(gone));
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Screen screen;
  ClosingServices io(*ParseKeyList("x"), 3);  // the first falling tone
  std::optional<GameEnd> told;
  EXPECT_EQ(RunGame(screen, io, "kudlen", nullptr, [&told](const GameEnd& end) { told = end; }), 0);
  std::filesystem::current_path(before);
  EXPECT_FALSE(dir.Exists("kudlen.dat"));
  // The hook hears of the death, not of the close that cut its screen short.
  ASSERT_TRUE(told);
  EXPECT_EQ(told->how, GameEnding::kDied);
  EXPECT_EQ(told->cause, std::optional<DeathCause>(CauseHunger));
}

}  // namespace
}  // namespace kudlen::testing
