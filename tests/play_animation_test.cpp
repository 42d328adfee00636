#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "replay.h"
#include "scene/animations.h"

namespace kudlen::testing {
namespace {

constexpr int kCycleMs = 2450;
constexpr int kBallMs = 1500;                  // 7 steps falling and 8 rising, 100 ms each
constexpr int kInTheAir = kBallMs + 100 + 10;  // after the beep, inside the 750 ms in the air

constexpr Rect kBallColumn = {285, 0, 315, 299};
// The airborne front paw's leftmost column, which the bar after the leap paints grass.
constexpr Rect kAirbornePawEdge = {430, 100, 430, 140};
// The column that neither bar after the landing paints: the airborne paw's next column stays.
constexpr Rect kLeftOfLanding = {431, 100, 431, 140};

TEST(PlayAnimation, BeepsAtEveryLeapAndLandingOfFourCycles) {
  Stage st(Garden());
  scene::PlayAnimation(st.p);
  EXPECT_EQ(ToneList(st.io.tones()), std::vector<std::string>(8, "100:50"));
  EXPECT_EQ(st.io.now_ms(), 4 * kCycleMs);
  // Each cycle beeps after its ball and again 100 ms + 750 ms later.
  ASSERT_EQ(st.io.tones().size(), 16u);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(st.io.tones()[4 * c].ms, c * kCycleMs + kBallMs);
    EXPECT_EQ(st.io.tones()[4 * c + 2].ms, c * kCycleMs + kBallMs + 850);
  }
}

TEST(PlayAnimation, BallFallsAndRisesInItsOwnColumnOnly) {
  // The ball's centre row at each of the fifteen pauses: 32 i for i = 1..7, then 7 down to 0.
  std::vector<int> centres;
  for (int i = 1; i <= 7; ++i) centres.push_back(32 * i);
  for (int i = 7; i >= 0; --i) centres.push_back(32 * i);
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    const Screen before = st->screen;
    for (size_t k = 0; k < centres.size(); ++k) st->io.ShotsAt({int64_t(100 * k + 50)});
    scene::PlayAnimation(st->p);
    for (size_t k = 0; k < centres.size(); ++k) {
      SCOPED_TRACE("pause " + std::to_string(k + 1));
      const Screen::Pixels& shot = st->io.Shot(100 * k + 50);
      const int c = centres[k];
      EXPECT_EQ(At(shot, 300, c), 9);  // light blue checker at the centre
      // One ball only: no light blue above or below it.
      if (c >= 32) {
        EXPECT_EQ(CountColor(shot, 9, {285, 0, 315, c - 16}), 0);
      }
      EXPECT_EQ(CountColor(shot, 9, {285, c + 16, 315, 299}), 0);
      EXPECT_TRUE(SameGardenOutside(shot, before.pixels(), {kBallColumn}));
    }
  }
}

TEST(PlayAnimation, DogHangsInTheAirUpAndToTheRight) {
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    st->io.ShotsAt({kInTheAir});
    scene::PlayAnimation(st->p);
    Screen want = EmptyGarden();
    scene::DogAtHome(want, scene::EyeRing::kOn, 40, -120);
    const Screen::Pixels& shot = st->io.Shot(kInTheAir);
    std::vector<Rect> apart = RoofTipIf(start);
    apart.push_back(kAirbornePawEdge);
    EXPECT_TRUE(SameGardenOutside(shot, want.pixels(), apart));
    EXPECT_TRUE(AllGrass(shot, kAirbornePawEdge));
    EXPECT_TRUE(AllGrass(shot, kBallColumn));  // the ball has gone
    EXPECT_EQ(At(shot, 440, 30), 0);           // the head, moved by (+40, -120)
  }
}

TEST(PlayAnimation, EndsWithTheDogHomeAndNoBall) {
  const Screen want = Garden(scene::EyeRing::kOn);
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    scene::PlayAnimation(st->p);
    std::vector<Rect> apart = RoofTipIf(start);
    apart.push_back(kLeftOfLanding);
    EXPECT_TRUE(SameGardenOutside(st->screen.pixels(), want.pixels(), apart));
    EXPECT_TRUE(AllGrass(st->screen.pixels(), kBallColumn));
    // Column 431 keeps the edge of the airborne front paw: neither grass bar reaches it.
    EXPECT_FALSE(AllGrass(st->screen.pixels(), kLeftOfLanding));
    EXPECT_EQ(st->screen.color(), 0);
    EXPECT_EQ(st->screen.fill_color(), 10);
  }
}

}  // namespace
}  // namespace kudlen::testing
