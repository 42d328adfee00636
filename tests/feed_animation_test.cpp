#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "replay.h"
#include "scene/animations.h"

namespace kudlen::testing {
namespace {

// The food falls one row every 2 ms: row i is drawn during the pause that starts at 2 (i - 1).
constexpr int kRowMs = 2;
constexpr int kFallMs = 259 * kRowMs;
// Chew n buzzes from kFallMs + 325 (n - 1) for 75 ms, then the picture holds for 250 ms.
int64_t DuringChew(int n) { return kFallMs + 325 * (n - 1) + 100; }

constexpr Rect kFoodColumn = {220, 0, 230, 259};
constexpr Rect kHomePlace = {365, 50, 490, 299};  // the dog at home, painted over by grass

// Stripes of the food: red on even columns, yellow on odd ones.
uint8_t FoodAt(int x) { return x % 2 == 0 ? 4 : 14; }

TEST(FeedAnimation, ChewsTwentyTimesAfterAFallOfAboutHalfASecond) {
  Stage st(Garden());
  scene::FeedAnimation(st.p);
  EXPECT_EQ(ToneList(st.io.tones()), std::vector<std::string>(20, "20:75"));
  ASSERT_FALSE(st.io.tones().empty());
  const int64_t first_buzz = int64_t(st.io.tones().front().ms);
  EXPECT_GE(first_buzz, 400);  // the fall is visible, but brief
  EXPECT_LE(first_buzz, 600);
  EXPECT_EQ(first_buzz, kFallMs);                // a fixed pause per row
  EXPECT_EQ(st.io.now_ms() - first_buzz, 6500);  // 20 x (75 + 250) of chewing
}

TEST(FeedAnimation, FoodFallsAsAStripedBlockThirtyRowsHighWhileTheDogStaysHome) {
  // The block's lowest row i, as the pause after that row holds it.
  const int rows[] = {10, 30, 100, 259};
  Stage st(Garden());
  for (int i : rows) st.io.ShotsAt({(i - 1) * kRowMs});
  scene::FeedAnimation(st.p);
  const Screen garden = Garden();
  for (int i : rows) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Screen::Pixels& shot = st.io.Shot((i - 1) * kRowMs);
    // Above the block the column is grass again, the roof's tip at (220, 120) included.
    if (i >= 30) {
      EXPECT_TRUE(AllGrass(shot, {220, 0, 230, i - 30}));
    }
    for (int y = std::max(1, i - 29); y <= i; ++y) {
      for (int x = 220; x <= 230; ++x) ASSERT_EQ(At(shot, x, y), FoodAt(x)) << x << "," << y;
    }
    EXPECT_TRUE(SameGardenOutside(shot, garden.pixels(), {kFoodColumn}));
  }
}

TEST(FeedAnimation, DogChewsByTheKennelWithItsMouthBlackThenLightGrey) {
  struct Case {
    int chew;
    uint8_t mouth;  // at (251, 165), where the checker shows the fill colour
  };
  const Case cases[] = {{1, 0}, {2, 7}, {19, 0}, {20, 7}};
  Stage st(Garden());
  for (const Case& c : cases) st.io.ShotsAt({DuringChew(c.chew)});
  scene::FeedAnimation(st.p);
  for (const Case& c : cases) {
    SCOPED_TRACE("chew " + std::to_string(c.chew));
    const Screen::Pixels& shot = st.io.Shot(DuringChew(c.chew));
    EXPECT_EQ(At(shot, 251, 165), c.mouth);
    EXPECT_EQ(At(shot, 250, 150), 0);         // the head by the kennel
    EXPECT_TRUE(AllGrass(shot, kHomePlace));  // nothing left at home
    for (int x = 220; x <= 230; ++x) {        // the food rests on the bowl beside the paw
      EXPECT_EQ(At(shot, x, 230), FoodAt(x));
      EXPECT_EQ(At(shot, x, 259), FoodAt(x));
    }
  }
}

TEST(FeedAnimation, EndsWithTheDogHomeAndTheBowlWholeAndEmpty) {
  const Screen want = Garden(scene::EyeRing::kOn);
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    scene::FeedAnimation(st->p);
    EXPECT_TRUE(SameGardenOutside(st->screen.pixels(), want.pixels(), {kRoofTip}));
    EXPECT_TRUE(AllGrass(st->screen.pixels(), kRoofTip));  // no red of the roof, no food
    EXPECT_EQ(st->screen.color(), 0);
    EXPECT_EQ(st->screen.fill_color(), 15);
  }
}

}  // namespace
}  // namespace kudlen::testing
