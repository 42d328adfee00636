#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "replay.h"
#include "scene/animations.h"

namespace kudlen::testing {
namespace {

constexpr int kBeepMs = 250;
constexpr int kSlideInMs = 250 * 12 + 25 * kBeepMs;
// The burst of 500 clicks, one a millisecond.
constexpr int kBurstMs = 500;

// The multiples of 10 in [a, b]: the steps that beep.
int Beeps(int a, int b) { return b / 10 - (a + 9) / 10 + 1; }
// Slide-in step i (639 down to 390) pauses after its beep and its drawing.
int64_t AfterSlideInStep(int i) { return 12 * (639 - i) + kBeepMs * Beeps(i, 639) + 1; }
// Slide-out step i (390 up to 640) likewise, with 10 ms a step.
int64_t AfterSlideOutStep(int i) {
  return kSlideInMs + kBurstMs + 10 * (i - 390) + kBeepMs * Beeps(390, i) + 1;
}

// Rows 50 to 70 from x = 389 to the right edge: where the shower moves.
constexpr Rect kShowerBand = {389, 50, 639, 70};

// Checks the band: grass left of `left`, the magenta pipe on rows 50 to 59 from `left` to the
// right edge, the white head on rows 60 to 70 from `left` to `head_right`, grass right of it.
void ExpectShower(const Screen::Pixels& shot, int left, int head_right) {
  for (int y = 50; y <= 70; ++y) {
    for (int x = 389; x <= 639; ++x) {
      uint8_t want = GrassAt(x, y);
      if (x >= left && y <= 59) want = 5;
      if (x >= left && x <= head_right && y >= 60) want = CheckerAt(15, x, y);
      ASSERT_EQ(At(shot, x, y), want) << "(" << x << "," << y << ")";
    }
  }
}

TEST(WashAnimation, BeepsEveryTenPixelsAroundTheClickBurst) {
  Stage st(Garden());
  scene::WashAnimation(st.p);
  std::vector<std::string> want(25, "19:250");
  want.insert(want.end(), 500, "500:0");
  want.insert(want.end(), 26, "19:250");
  EXPECT_EQ(ToneList(st.io.tones()), want);
  EXPECT_EQ(st.io.tones().front(), (SpeakerSwitch{108, 19}));  // i = 630, after nine silent steps
  EXPECT_EQ(st.io.now_ms(), 18260 + kBurstMs);
}

TEST(WashAnimation, TheClicksAreSpreadEvenlyOverHalfASecondWhileTheJetsShow) {
  Stage st(Garden());
  std::vector<int64_t> moments;
  for (int64_t m = kSlideInMs; m < kSlideInMs + kBurstMs; m += 50) moments.push_back(m);
  st.io.ShotsAt(moments);
  scene::WashAnimation(st.p);
  // The clicks: on and at once off, one each millisecond from the end of the slide-in.
  std::vector<double> clicks;
  for (const SpeakerSwitch& s : st.io.tones()) {
    if (s.hertz == 500) clicks.push_back(s.ms);
  }
  ASSERT_EQ(clicks.size(), 500u);
  for (size_t n = 0; n < clicks.size(); ++n) ASSERT_EQ(clicks[n], kSlideInMs + double(n)) << n;
  // Every pause of the burst holds all twenty jets.
  for (int64_t m : moments) {
    for (int n = 1; n <= 20; ++n)
      ASSERT_EQ(At(st.io.Shot(m), 310 + 10 * n, 200), 11) << "jet " << n << " at " << m << " ms";
  }
}

TEST(WashAnimation, ShowerSlidesInAndOutAboveTheDog) {
  Stage st(Garden());
  st.io.ShotsAt({AfterSlideInStep(500), AfterSlideInStep(390), AfterSlideOutStep(500)});
  scene::WashAnimation(st.p);
  const Screen garden = Garden();
  // Coming in, the head keeps 20 columns with grass at its right end.
  ExpectShower(st.io.Shot(AfterSlideInStep(500)), 500, 519);
  ExpectShower(st.io.Shot(AfterSlideInStep(390)), 390, 409);
  // Going out, pipe and head shrink from the left.
  ExpectShower(st.io.Shot(AfterSlideOutStep(500)), 500, 520);
  for (int64_t m : {AfterSlideInStep(500), AfterSlideOutStep(500)}) {
    EXPECT_TRUE(SameGardenOutside(st.io.Shot(m), garden.pixels(), {kShowerBand}));
  }
}

TEST(WashAnimation, TwentyJetsPourOnTheDogAndAreGoneWithTheClicks) {
  Stage st(Garden());
  st.io.ShotAtFirstTone(500);
  st.io.ShotsAt({kSlideInMs + kBurstMs + 1});  // the first beep of the slide-out, before it draws
  scene::WashAnimation(st.p);
  ASSERT_TRUE(st.io.tone_shot());
  const Screen::Pixels& water = *st.io.tone_shot();
  EXPECT_EQ(At(water, 400, 70), 11);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(At(water, 310 + 10 * n, 200), 11) << "jet " << n;
  // After the burst the dog is drawn clean; only the head's pixel (400, 70) keeps the water.
  const Screen::Pixels& clean = st.io.Shot(kSlideInMs + kBurstMs + 1);
  EXPECT_EQ(CountColor(clean, 11, {0, 0, 639, 299}), 1);
  EXPECT_EQ(At(clean, 400, 70), 11);
  EXPECT_TRUE(SameGardenOutside(clean, Garden().pixels(), {kShowerBand}));
}

TEST(WashAnimation, EndsWithTheDogHomeAndNoShowerLeft) {
  const Screen want = Garden();
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    st->io.ShotsAt({1});
    scene::WashAnimation(st->p);
    // The dog is home from the first step, also after a sleep.
    std::vector<Rect> apart = RoofTipIf(start);
    apart.push_back(kShowerBand);
    EXPECT_TRUE(SameGardenOutside(st->io.Shot(1), want.pixels(), apart));
    EXPECT_TRUE(SameGardenOutside(st->screen.pixels(), want.pixels(), RoofTipIf(start)));
    EXPECT_TRUE(AllGrass(st->screen.pixels(), kShowerBand));  // (400, 70) included
    EXPECT_EQ(st->screen.color(), 5);
    EXPECT_EQ(st->screen.fill_color(), 10);
  }
}

}  // namespace
}  // namespace kudlen::testing
