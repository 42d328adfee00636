// Playing: four times a light-blue ball drops onto the grass between the kennel and the dog and
// bounces back out of the screen, then the dog leaps up to the right, hangs in the air and lands
// at its place, with a low beep at the leap and at the landing.
#include "scene/animations.h"
#include "scene/cues.h"
#include "scene/figures.h"

namespace kudlen::scene {
namespace {

constexpr int kCycles = 4;

// The ball's column x 285 to 315 plain grass again, once the last ball is half out of the screen.
constexpr Cue kBallGone[] = {
    Fill(10),
    Bar(285, 0, 315, 17),
};

constexpr Cue kBeep[] = {
    Tone(100, 50),
    Pause(50),
};

// After the leap: the two bars cover the whole dog at its place; the second also takes the
// leftmost column (x = 430) of the airborne front paw. Then the dog hangs in the air.
constexpr Cue kAfterLeap[] = {
    Fill(10), Bar(380, 150, 490, 255), Fill(10), Bar(350, 100, 430, 180), Pause(750),
};

// After the landing: grass over the airborne dog, clear of the dog at its place (its head and
// right ear end at x = 430). Column 431 is painted by neither bar and keeps what the airborne
// front paw put there: the game's speck, kept on purpose (docs/fidelity.md).
constexpr Cue kAfterLanding[] = {
    Fill(10),
    Bar(432, 20, 550, 135),
    Fill(10),
    Bar(410, 0, 500, 80),
};

}  // namespace

void PlayAnimation(Platform& p) {
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    // The ball falls, centred on row 32 i of column 300; the grass bar reaches from just above
    // it past the top of the screen (i - 85 is always above it).
    for (int i = 1; i <= 7; ++i) {
      Perform(p, {
                     Color(0),
                     Fill(9),
                     PieSlice(300, 32 * i, 0, 360, 15),  // the ball
                     Fill(10),
                     Bar(285, 32 * i - 17, 315, i - 85),
                     Pause(100),
                 });
    }
    // It rises, drawn at the bottom a second time, up to half out of the screen; grass over its
    // place just below.
    for (int i = 7; i >= 0; --i) {
      Perform(p, {
                     Color(0),
                     Fill(9),
                     PieSlice(300, 32 * i, 0, 360, 15),  // the ball
                     Fill(10),
                     Bar(285, 32 * i + 17, 315, 32 * i + 47),
                     Pause(100),
                 });
    }
    Perform(p, kBallGone);

    // The leap (i = 1: the dog moved by (+40, -120)) and the landing (i = 2: at its place).
    for (int i = 1; i <= 2; ++i) {
      Perform(p, kBeep);
      const int dx = 80 / i - 40;
      const int dy = 40 * i * i - 160;
      DogAtHome(p.screen, EyeRing::kOn, dx, dy);
      if (i == 1) {
        Perform(p, kAfterLeap);
      } else {
        Perform(p, kAfterLanding);
      }
    }
  }
}

}  // namespace kudlen::scene
