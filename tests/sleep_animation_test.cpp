/*
 * Plays the whole sleep animation on a test stage and checks what was recorded: the speaker
 * switches, the clock, screen shots at chosen times and the screen left behind. Shots are
 * requested before the animation runs, because it returns only when it is over. The picture checks
 * compare with an empty garden and repeat for each start in kStarts.
 */
#include <gtest/gtest.h>

#include "animation_fixture.h"
#include "replay.h"
#include "scene/animations.h"

namespace kudlen::testing {
namespace {

constexpr Rect kDoor = {90, 160, 170, 240};
constexpr Rect kLeftEye = {110, 185, 120, 195}, kRightEye = {140, 185, 150, 195};
constexpr Rect kMouth = {110, 210, 150, 220};

TEST(SleepAnimation, BeepsThreeTimesFourPointOneSecondsApart) {
  Stage st(Garden());
  scene::SleepAnimation(st.p);
  EXPECT_EQ(ToneList(st.io.tones()), std::vector<std::string>(3, "100:50"));
  ASSERT_EQ(st.io.tones().size(), 6u);
  EXPECT_EQ(st.io.tones()[0], (SpeakerSwitch{0, 100}));
  EXPECT_EQ(st.io.tones()[2], (SpeakerSwitch{4100, 100}));
  EXPECT_EQ(st.io.tones()[4], (SpeakerSwitch{8200, 100}));
  // Three rounds of 4100 ms make 12300, so the last beep is followed by a full round too.
  EXPECT_EQ(st.io.now_ms(), 12300);
}

TEST(SleepAnimation, EyesOpenInTheDarkDoorThreeTimesAndTheMouthOnlyAtFirst) {
  struct Case {
    int64_t at;
    bool eyes, mouth;
  };
  // Two shots a round: the second beep is at 4100, so 5000 is 900 ms into round two and 7000 is
  // 2900 ms in.
  const Case cases[] = {
      {1000, true, true},   {3000, false, false}, {5000, true, false},
      {7000, false, false}, {9000, true, false},  {11000, false, false},
  };
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    for (const Case& c : cases) st->io.ShotsAt({c.at});
    scene::SleepAnimation(st->p);
    const Screen garden = EmptyGarden();
    for (const Case& c : cases) {
      SCOPED_TRACE("at " + std::to_string(c.at) + " ms");
      const Screen::Pixels& shot = st->io.Shot(c.at);
      EXPECT_EQ(CountColor(shot, 15, kLeftEye) > 0, c.eyes);
      EXPECT_EQ(CountColor(shot, 15, kRightEye) > 0, c.eyes);
      EXPECT_EQ(CountColor(shot, 15, kMouth) > 0, c.mouth);
      // No dog anywhere else; a dark door is the kennel's plain black disc.
      const std::vector<Rect> apart = {kRoofTip, kDoor};
      EXPECT_TRUE(SameGardenOutside(shot, garden.pixels(), c.eyes ? apart : std::vector{kRoofTip}));
    }
  }
}

TEST(SleepAnimation, EndsWithNoDogInSightAndAPlainBlackDoor) {
  const Screen want = EmptyGarden();
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    auto st = StageFor(start);
    scene::SleepAnimation(st->p);
    EXPECT_TRUE(SameGardenOutside(st->screen.pixels(), want.pixels(), {kRoofTip}));
    // The comparison above leaves out the roof tip, so it is checked here on its own.
    EXPECT_TRUE(AllGrass(st->screen.pixels(), kRoofTip));
    EXPECT_EQ(st->screen.color(), 0);
    EXPECT_EQ(st->screen.fill_color(), 0);
  }
}

}  // namespace
}  // namespace kudlen::testing
