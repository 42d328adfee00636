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
// The food's fall before the chewing: 259 rows, 2 ms each.
constexpr int64_t kFallMs = 259 * 2;
// The wash's burst of clicks: 500, one a millisecond.
constexpr int64_t kBurstMs = 500;

// A pet reckoned today, so that the start changes nothing and the menu comes at once.
void WritePet(const GameDir& dir) {
  dir.Write("kudlen.dat", SaveFileBytes(TestPet(50, 80, 10, 3)));
}

std::vector<std::string> Repeat(std::vector<std::string> items, int times) {
  std::vector<std::string> all;
  for (int n = 0; n < times; ++n) all.insert(all.end(), items.begin(), items.end());
  return all;
}

// The speaker log's moment of the k-th tone (0-based).
int64_t ToneOnAt(const std::vector<SpeakerSwitch>& log, size_t k) {
  size_t seen = 0;
  for (const SpeakerSwitch& s : log) {
    if (s.hertz != 0 && seen++ == k) return int64_t(s.ms);
  }
  return -1;
}

// The shower's beeps coming in, the click burst, its beeps going out.
std::vector<std::string> WashTones() {
  std::vector<std::string> t = Repeat({"19:250"}, 25);
  t.insert(t.end(), 500, "500:0");
  t.insert(t.end(), 26, "19:250");
  return t;
}

struct Case {
  const char* name;
  int action;                      // 1 to 6: the Right presses are action - 1
  std::vector<std::string> tones;  // the animation's tones as "HZ:MS"
  int64_t ms;                      // its tones and pauses
  Screen (*end)();                 // the garden it leaves
  std::vector<Rect> apart;         // where the end picture may differ from it
};

TEST(CareAnimationsInTheGame, EnterPlaysEachAnimationWithItsSoundsAndLeavesItsGarden) {
  const Case cases[] = {
      {"feed",
       1,
       Repeat({"20:75"}, 20),
       kFallMs + 6500,
       [] { return Garden(scene::EyeRing::kOn); },
       {kRoofTip}},
      {"cure", 2, Repeat({"2000:250", "1000:125"}, 10), 9870, GardenWithGreyMouth, {}},
      {"play",
       3,
       Repeat({"100:50"}, 8),
       9800,
       [] { return Garden(scene::EyeRing::kOn); },
       {{431, 100, 431, 140}}},
      {"sleep", 4, Repeat({"100:50"}, 3), 12300, EmptyGarden, {kRoofTip}},
      {"clean", 5, Repeat({"10000:30"}, 500), 15000, [] { return Garden(); }, {}},
      {"wash", 6, WashTones(), 18260 + kBurstMs, [] { return Garden(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    WritePet(dir);
    const std::string shots = dir.path() + "/../shots";
    std::filesystem::create_directory(shots);
    std::string keys = "x";
    for (int k = 1; k < c.action; ++k) keys += ",right";
    keys += ",enter,esc";
    ReplayResult r =
        RunReplay(dir, {.clock = kClock, .keys = keys, .extra_args = {"--shots", shots}});
    EXPECT_EQ(r.exit_code, 0);

    // The arrows' tones first, Esc's three last; the animation's between them.
    std::vector<std::string> tones = ToneList(r.tones);
    const size_t arrows = c.action - 1;
    ASSERT_GE(tones.size(), arrows + 3);
    EXPECT_EQ(tones.back(), "800:1250");
    std::vector<std::string> played(tones.begin() + arrows, tones.end() - 3);
    EXPECT_EQ(played, c.tones);
    // Esc sounds at once when the animation ends.
    EXPECT_EQ(ToneOnAt(r.tones, tones.size() - 3) - 250 * int64_t(arrows), c.ms);

    // The picture the next menu pass waits on.
    std::vector<std::string> waits;
    for (auto& e : std::filesystem::directory_iterator(shots)) waits.push_back(e.path().string());
    std::sort(waits.begin(), waits.end());
    ASSERT_FALSE(waits.empty());
    auto after = ReadPng(waits.back());
    ASSERT_TRUE(after);
    EXPECT_TRUE(SameGardenOutside(*after, c.end().pixels(), c.apart));
  }
}

TEST(CareAnimationsInTheGame, KeysPressedDuringAnAnimationWaitTheirTurn) {
  GameDir dir;
  WritePet(dir);
  // The second Enter comes while the food falls, the Right arrow while the dog chews.
  ReplayResult r = RunReplay(dir, {.clock = kClock, .keys = "x,enter,enter@200,right@3000"});
  EXPECT_EQ(r.exit_code, 3);
  std::vector<std::string> want = Repeat({"20:75"}, 40);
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
