#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "replay.h"
#include "scene/animations.h"

namespace kudlen::testing {
namespace {

constexpr int kTickMs = 30;
constexpr int kSweepMs = 100 * kTickMs;
// Each step ticks once: forward step i of the first sweep from 30 (i - 1), backward step i from
// 1500 + 30 (50 - i). The forward tick comes before the handle piece, the backward one after it.
int64_t DuringForwardTick(int i) { return kTickMs * (i - 1) + 1; }
int64_t DuringBackwardTick(int i) { return 50 * kTickMs + kTickMs * (50 - i) + 1; }

constexpr Rect kPatch = {0, 240, 59, 290};

bool Stroke(int y) { return y % 3 == 0; }

// Checks the patch column by column: `want(x, y)` gives the colour expected there.
template <typename F>
void ExpectPatch(const Screen::Pixels& shot, int x1, int x2, F want) {
  for (int y = 240; y <= 290; ++y) {
    for (int x = x1; x <= x2; ++x) {
      ASSERT_EQ(At(shot, x, y), want(x, y)) << "(" << x << "," << y << ")";
    }
  }
}

TEST(CleanAnimation, TicksAtEveryStepOfFiveSweeps) {
  Stage st(Garden());
  scene::CleanAnimation(st.p);
  EXPECT_EQ(ToneList(st.io.tones()), std::vector<std::string>(500, "10000:30"));
  EXPECT_EQ(st.io.now_ms(), 15000);
}

TEST(CleanAnimation, BroomPushedRightHasItsHeadBristlesAndHandle) {
  const int i = 40;
  Stage st(Garden());
  st.io.ShotsAt({DuringForwardTick(i)});
  scene::CleanAnimation(st.p);
  const Screen::Pixels& shot = st.io.Shot(DuringForwardTick(i));
  // Handle up to x = i - 26 (this step's piece comes after the tick), grass column at i - 25.
  ExpectPatch(shot, 0, i - 26,
              [](int x, int y) { return y >= 260 && y <= 270 ? 0 : GrassAt(x, y); });
  ExpectPatch(shot, i - 25, i - 25, GrassAt);
  ExpectPatch(shot, i - 24, i - 20, [](int, int) { return 0; });  // the head's black block
  ExpectPatch(shot, i - 19, i, [](int x, int y) { return Stroke(y) ? 14 : GrassAt(x, y); });
  ExpectPatch(shot, i + 1, 59, GrassAt);
}

TEST(CleanAnimation, BroomDrawnBackLeavesStripesOnBlackThatTheNextSweepClears) {
  Stage st(Garden());
  st.io.ShotsAt({DuringBackwardTick(20), DuringBackwardTick(1), DuringForwardTick(40),
                 kSweepMs + DuringForwardTick(40)});
  scene::CleanAnimation(st.p);
  // Halfway back: black left of the strokes, stripes up to x = i + 8, grass on the right.
  const int i = 20;
  ExpectPatch(st.io.Shot(DuringBackwardTick(i)), 0, 59, [](int x, int y) -> uint8_t {
    if (x >= i + 9) return GrassAt(x, y);
    if (x >= i - 10 && Stroke(y)) return 14;
    return 0;
  });
  // At the end of the pass: yellow stripes on black in columns 0 to 9.
  ExpectPatch(st.io.Shot(DuringBackwardTick(1)), 0, 59, [](int x, int y) -> uint8_t {
    if (x >= 10) return GrassAt(x, y);
    return Stroke(y) ? 14 : 0;
  });
  // The next forward pass paints over them: its picture is the first sweep's again.
  EXPECT_TRUE(SameGardenOutside(st.io.Shot(kSweepMs + DuringForwardTick(40)),
                                st.io.Shot(DuringForwardTick(40))));
}

TEST(CleanAnimation, TouchesNothingOutsideThePatchAndLeavesItGrass) {
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    const Screen before = st->screen;
    std::vector<int64_t> moments;
    for (int64_t m = 1; m < 15000; m += 487) moments.push_back(m);
    st->io.ShotsAt(moments);
    scene::CleanAnimation(st->p);
    for (int64_t m : moments) {
      EXPECT_TRUE(SameGardenOutside(st->io.Shot(m), before.pixels(), {kPatch})) << "at " << m;
    }
    EXPECT_TRUE(SameGardenOutside(st->screen.pixels(), before.pixels()));
    EXPECT_EQ(st->screen.color(), 0);
    EXPECT_EQ(st->screen.fill_color(), 10);
  }
}

}  // namespace
}  // namespace kudlen::testing
