// The six care animations played by the game itself: Enter on each action, through kudlen-replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "animation_fixture.h"
#include "png_reader.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

constexpr char kClock[] = "2026-03-05 10:00:00";

// A pet reckoned today, so that the start changes nothing and the menu comes at once.
void WritePet(const GameDir& dir) {
  dir.Write("kudlen.dat", SaveFileBytes(TestPet(50, 80, 10, 3)));
}

// The speaker log's moment of the k-th tone (0-based).
int64_t ToneOnAt(const std::vector<SpeakerSwitch>& log, size_t k) {
  size_t seen = 0;
  for (const SpeakerSwitch& s : log) {
    if (s.hertz != 0 && seen++ == k) return int64_t(s.ms);
  }
  return -1;
}

// An animation played alone on the garden at rest: its tones, its length and the garden it
// leaves. What these are, animation by animation, the tests of each animation say; here the
// game must play exactly that when Enter is pressed in the menu.
struct Played {
  std::vector<std::string> tones;
  int64_t ms;
  Screen::Pixels end;
};
Played PlayAlone(CareAction action) {
  Stage st(Garden());
  scene::PlayCareAnimation(st.p, action);
  return {ToneList(st.io.tones()), st.io.now_ms(), st.screen.pixels()};
}

TEST(CareAnimationsInTheGame, EnterPlaysTheSelectedAnimationWithItsSoundsAndLeavesItsGarden) {
  for (int action = 1; action <= kCareActionCount; ++action) {
    SCOPED_TRACE("action " + std::to_string(action));
    const Played alone = PlayAlone(CareAction(action));
    ASSERT_FALSE(alone.tones.empty());
    GameDir dir;
    WritePet(dir);
    const std::string shots = dir.path() + "/../shots";
    std::filesystem::create_directory(shots);
    std::string keys = "x";
    for (int k = 1; k < action; ++k) keys += ",right";
    keys += ",enter,esc";
    ReplayResult r =
        RunReplay(dir, {.clock = kClock, .keys = keys, .extra_args = {"--shots", shots}});
    EXPECT_EQ(r.exit_code, 0);

    // The arrows' tones first, Esc's three last; the animation's between them.
    std::vector<std::string> tones = ToneList(r.tones);
    const size_t arrows = action - 1;
    ASSERT_GE(tones.size(), arrows + 3);
    EXPECT_EQ(tones.back(), "800:1250");
    std::vector<std::string> played(tones.begin() + arrows, tones.end() - 3);
    EXPECT_EQ(played, alone.tones);
    // Esc sounds at once when the animation ends.
    EXPECT_EQ(ToneOnAt(r.tones, tones.size() - 3) - 250 * int64_t(arrows), alone.ms);

    // The picture the next menu pass waits on.
    std::vector<std::string> waits;
    for (auto& e : std::filesystem::directory_iterator(shots)) waits.push_back(e.path().string());
    std::sort(waits.begin(), waits.end());
    ASSERT_FALSE(waits.empty());
    auto after = ReadPng(waits.back());
    ASSERT_TRUE(after);
    EXPECT_TRUE(SameGardenOutside(*after, alone.end));
  }
}

TEST(CareAnimationsInTheGame, KeysPressedDuringAnAnimationWaitTheirTurn) {
  GameDir dir;
  WritePet(dir);
  // The second Enter comes while the food falls, the Right arrow while the dog chews.
  ReplayResult r = RunReplay(dir, {.clock = kClock, .keys = "x,enter,enter@200,right@3000"});
  EXPECT_EQ(r.exit_code, 3);
  const std::vector<std::string> feed = PlayAlone(CareAction::kFeed).tones;
  std::vector<std::string> want = feed;
  want.insert(want.end(), feed.begin(), feed.end());
  want.push_back("50:250");
  EXPECT_EQ(ToneList(r.tones), want);
}

TEST(CareAnimationsInTheGame, AfterASleepTheCureBringsTheDogBack) {
  GameDir dir;
  WritePet(dir);
  ReplayResult r =
      RunReplay(dir, {.clock = kClock, .keys = "x,right,right,right,enter,left,left,enter"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(SameGardenOutside(r.screen, GardenWithGreyMouth().pixels(), {kRoofTip}));
  EXPECT_TRUE(AllGrass(r.screen, kRoofTip));
}

}  // namespace
}  // namespace kudlen::testing
