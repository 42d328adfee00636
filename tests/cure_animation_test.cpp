#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "replay.h"
#include "scene/animations.h"

namespace kudlen::testing {
namespace {

constexpr int kSirenMs = 3750;
constexpr int kStepMs = 17;
// Step i on the way down pauses from kSirenMs + 17 (i - 1), after drawing only its needle, so the
// pause of step i + 1 holds the whole picture after step i but for the needle's row i + 1.
int64_t AfterDownStep(int i) { return kSirenMs + kStepMs * i + 1; }
// On the way up (i from 180 down to 1) each step ends with its pause.
int64_t AfterUpStep(int i) { return kSirenMs + kStepMs * 180 + kStepMs * (180 - i) + 1; }

// The syringe's column, x 450 to 460, from the top down to just above the dog's body.
constexpr int kSyringeLeft = 450, kSyringeRight = 460, kNeedle = 455, kAboveBody = 155;

enum class Part { kGrass, kHead, kRod, kBarrel, kNeedle };

// Checks the column row by row against the syringe's parts, given as the first row of each part
// from the top; rows of no part are grass.
void ExpectSyringe(const Screen::Pixels& shot, int last_row,
                   std::initializer_list<std::pair<int, Part>> parts) {
  for (int y = 0; y <= std::min(last_row, kAboveBody); ++y) {
    Part part = Part::kGrass;
    for (auto [from, p] : parts) {
      if (y >= from) part = p;
    }
    for (int x = kSyringeLeft; x <= kSyringeRight; ++x) {
      uint8_t want = GrassAt(x, y);
      if (part == Part::kHead) want = 0;
      if ((part == Part::kRod || part == Part::kNeedle) && x == kNeedle) want = 0;
      if (part == Part::kBarrel) want = CheckerAt(11, x, y);
      ASSERT_EQ(At(shot, x, y), want) << "(" << x << "," << y << ")";
    }
  }
}

TEST(CureAnimation, SoundsTheSirenTenTimesAndTakesItsTime) {
  Stage st(Garden());
  scene::CureAnimation(st.p);
  std::vector<std::string> siren;
  for (int n = 0; n < 10; ++n) siren.insert(siren.end(), {"2000:250", "1000:125"});
  EXPECT_EQ(ToneList(st.io.tones()), siren);
  EXPECT_EQ(st.io.now_ms(), 9870);  // siren, then 180 steps of 17 ms down and as many up
}

TEST(CureAnimation, SyringeComesDownNeedleFirst) {
  const int steps[] = {24, 60, 100, 150};
  Stage st(Garden());
  for (int i : steps) st.io.ShotsAt({AfterDownStep(i)});
  st.io.ShotsAt({kSirenMs - 1});
  scene::CureAnimation(st.p);
  // While the siren sounds nothing is drawn but the dog.
  EXPECT_TRUE(SameGardenOutside(st.io.Shot(kSirenMs - 1), Garden().pixels()));
  for (int i : steps) {
    SCOPED_TRACE("step " + std::to_string(i));
    ExpectSyringe(st.io.Shot(AfterDownStep(i)), i,
                  {{i - 80, Part::kHead},
                   {i - 79, Part::kRod},
                   {i - 54, Part::kBarrel},
                   {i - 24, Part::kNeedle}});
  }
}

TEST(CureAnimation, DogOpensItsMouthAmongEightDropsAndTheSyringeGoesUpReshaped) {
  Stage st(Garden());
  const int steps[] = {150, 100, 40};
  for (int i : steps) st.io.ShotsAt({AfterUpStep(i)});
  st.io.ShotsAt({AfterUpStep(180)});
  scene::CureAnimation(st.p);

  const Screen::Pixels& open = st.io.Shot(AfterUpStep(180));
  EXPECT_EQ(At(open, 401, 165), 7);  // light grey checker...
  EXPECT_EQ(At(open, 401, 175), 7);  // ...down to row 175: the mouth is wide open
  const Point drops[] = {{440, 130}, {360, 130}, {465, 120}, {335, 120},
                         {475, 140}, {325, 140}, {485, 155}, {315, 160}};
  for (Point d : drops) {
    EXPECT_GT(CountColor(open, 15, {d.x - 2, d.y - 2, d.x + 2, d.y + 2}), 0) << d.x << "," << d.y;
  }

  for (int i : steps) {
    SCOPED_TRACE("step " + std::to_string(i));
    ExpectSyringe(st.io.Shot(AfterUpStep(i)), kAboveBody,
                  {{i - 80, Part::kHead},
                   {i - 79, Part::kRod},
                   {i - 55, Part::kBarrel},
                   {i - 21, Part::kGrass},
                   {i - 20, Part::kNeedle},
                   {i, Part::kGrass}});
  }
}

TEST(CureAnimation, EndsWithTheDogHomeAndItsMouthClosedLightGrey) {
  const Screen want = GardenWithGreyMouth();
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    scene::CureAnimation(st->p);
    // The drops, the syringe and the needle in the body all gone; the dog back after a sleep.
    EXPECT_TRUE(SameGardenOutside(st->screen.pixels(), want.pixels(), RoofTipIf(start)));
    EXPECT_EQ(st->screen.color(), 0);
    EXPECT_EQ(st->screen.fill_color(), 7);
  }
}

TEST(CureAnimation, SecondCureStartsWithTheWhiteMouthAgain) {
  Stage st(Garden());
  scene::CureAnimation(st.p);
  const int64_t second = st.io.now_ms();
  st.io.ShotsAt({second + 1});
  scene::CureAnimation(st.p);
  EXPECT_TRUE(SameGardenOutside(st.io.Shot(second + 1), Garden().pixels()));
}

}  // namespace
}  // namespace kudlen::testing
