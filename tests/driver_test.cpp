// The menu's keys and the program's ends, through whole runs of kudlen-replay.
#include <gtest/gtest.h>

#include "replay.h"

namespace kudlen::testing {
namespace {

const std::string kClock = "2026-03-05 10:00:00";

// A pet saved today, so that loading it changes nothing but the reckoning date.
PetRecord PetSavedToday() {
  PetRecord pet = TestPet(50, 60, 20, 4);
  LogEveryAction(pet, kReplayDay);
  return pet;
}

ReplayResult RunWithPet(GameDir& dir, const std::string& keys) {
  dir.Write("kudlen.dat", SaveFileBytes(PetSavedToday()));
  return RunReplay(dir, {.clock = kClock, .keys = keys});
}

// The action whose log was counted today, from the saved file; 0 when none.
int UsedAction(const GameDir& dir) {
  PetRecord pet = SavedRecord(dir.Read("kudlen.dat"));
  int used = 0;
  for (int k = 1; k <= kCareActionCount; ++k)
    if (pet.LogCount(CareAction(k)) != 0) used = used ? -1 : k;
  return used;
}

const std::vector<std::string> kEscTones = {"300:1000", "400:1250", "800:1250"};

struct KeyCase {
  const char* keys;                // after the key that ends the opening picture
  std::vector<std::string> tones;  // before Esc's
  int action;                      // the action that Enter ran (0: none)
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.keys; }

class MenuKeys : public ::testing::TestWithParam<KeyCase> {};

// Each run ends with Enter then Esc, so the saved logs tell where the selection stood.
TEST_P(MenuKeys, MoveTheSelectionWithTheirTones) {
  GameDir dir;
  ReplayResult r = RunWithPet(dir, std::string("x,") + GetParam().keys + ",enter,esc");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The keys' own tones come first, then the action's animation, then Esc's three.
  const std::vector<std::string> tones = ToneList(r.tones);
  const std::vector<std::string>& keyed = GetParam().tones;
  ASSERT_GE(tones.size(), keyed.size() + kEscTones.size()) << GetParam().keys;
  EXPECT_EQ(std::vector<std::string>(tones.begin(), tones.begin() + keyed.size()), keyed)
      << GetParam().keys;
  if (tones.size() > keyed.size() + kEscTones.size()) {
    const std::string& after = tones[keyed.size()];
    EXPECT_TRUE(after != "50:250" && after != "200:250") << GetParam().keys << ": " << after;
  }
  EXPECT_EQ(std::vector<std::string>(tones.end() - 3, tones.end()), kEscTones) << GetParam().keys;
  EXPECT_EQ(UsedAction(dir), GetParam().action) << GetParam().keys;
}

const std::string kArrow = "50:250";

INSTANTIATE_TEST_SUITE_P(
    Driver, MenuKeys,
    ::testing::Values(
        KeyCase{"space", {}, 1},  // unmatched keys: no tone, no change
        KeyCase{"up,down,home,pgdn,a,Z,1,tab,backspace,f2,f12", {}, 1},
        KeyCase{"right", {kArrow}, 2},
        KeyCase{"right,right,right,right,right", {kArrow, kArrow, kArrow, kArrow, kArrow}, 6},
        // At the ends the tone sounds and the selection stays.
        KeyCase{"right,right,right,right,right,right,right", std::vector<std::string>(7, kArrow),
                6},
        KeyCase{"left", {kArrow}, 1}, KeyCase{"right,right,left", {kArrow, kArrow, kArrow}, 2},
        // Raw extended codes are the arrows; the same codes as plain keys are nothing.
        KeyCase{"0:77", {kArrow}, 2}, KeyCase{"77,75", {}, 1},
        // An arrow that closes the help page reaches the menu as a plain code: no move.
        KeyCase{"f1,right", {"200:250", "200:250"}, 1},
        KeyCase{"right,f1,esc", {kArrow, "200:250", "200:250"}, 2}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Esc after a start, N and n, Alt+F7 in the menu and on the opening picture, and F1 on the opening
// picture are rows of the whole-games table (tests/whole_games.txt), played by every front end.

// Enters pressed while an action plays stay queued and each runs the action again.
TEST(Driver, QueuedEntersRunTheActionAgain) {
  GameDir dir;
  ReplayResult r = RunWithPet(dir, "x,enter,enter@0,enter@0,enter@0,esc");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")).LogCount(CareAction::kFeed), 4);  // four today
}

// The keyboard holds 15 keys; those pressed while it is full are lost.
TEST(Driver, KeyboardHoldsFifteenKeys) {
  GameDir dir;
  std::string keys = "x,left";
  for (int i = 0; i < 20; ++i) keys += ",left@1";
  ReplayResult r = RunWithPet(dir, keys);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(ToneList(r.tones), std::vector<std::string>(16, kArrow));
}

TEST(Driver, CtrlBreakEndsAtTheKeyWaitWithoutSaving) {
  struct {
    const char* keys;
    std::vector<std::string> tones;
  } cases[] = {
      {"x,ctrl+break", {}},
      // Pressed during a tone, with keys waiting: it ends at the next key wait, the keys dropped.
      {"x,right,ctrl+break@100,right@120,enter@130", {kArrow}},
      {"ctrl+break", {}},
  };
  for (const auto& c : cases) {
    GameDir dir;
    ReplayResult r = RunWithPet(dir, c.keys);
    EXPECT_EQ(r.exit_code, 255) << c.keys;
    EXPECT_EQ(r.out, "^C\n") << c.keys;
    EXPECT_EQ(ToneList(r.tones), c.tones) << c.keys;
    EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")), PetSavedToday()) << c.keys;
  }
}

TEST(Driver, WithoutAUsableDriverFileTheGameEndsWithOne) {
  struct {
    const char* what;
    std::vector<uint8_t> driver;  // empty: no file
  } cases[] = {{"missing", {}}, {"garbage", {'M', 'Z', 0, 1, 2}}, {"empty", {0}}};
  for (const auto& c : cases) {
    GameDir dir;
    dir.Remove("EGAVGA.BGI");
    if (!c.driver.empty()) dir.Write("EGAVGA.BGI", c.driver);
    ReplayResult r = RunWithPet(dir, "x,esc");
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_TRUE(r.tones.empty()) << c.what;
    for (uint8_t px : r.screen) ASSERT_EQ(px, 0) << c.what << ": something was drawn";
  }
}

TEST(Driver, ADriverFileNamedInAnyCaseIsFound) {
  GameDir dir;
  std::rename(dir.File("EGAVGA.BGI").c_str(), dir.File("egavga.bgi").c_str());
  EXPECT_EQ(RunWithPet(dir, "x,esc").exit_code, 0);
}

}  // namespace
}  // namespace kudlen::testing
