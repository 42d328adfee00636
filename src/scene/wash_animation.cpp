// Washing: a shower slides in from the right edge above the dog, twenty jets pour on the dog with
// a burst of clicks, the water and the dog are painted over and the clean dog drawn, and the
// shower slides back out. A very low beep sounds at every tenth pixel the shower moves.
#include "scene/animations.h"
#include "scene/cues.h"
#include "scene/figures.h"

namespace kudlen::scene {
namespace {

// The shower stops with the left end of its pipe and head at x = 390.
constexpr int kShowerStop = 390;
constexpr int kJets = 20;
constexpr int kClicks = 500;
// The game made its burst of clicks as fast as the PC could switch the speaker, with no pause
// anywhere, and the jets stood on the screen while it lasted. Here the switches take well under a
// millisecond and no frame would ever show the water; so, as with the food's fall, a fixed pause
// paces the burst: a millisecond after each click, the 500 clicks evenly over half a second, and
// the jets are seen for that time.
constexpr int kClickMs = 1;

constexpr Cue kBeep = Tone(19, 250);

// Grass over all jets below the head and over the whole dog; the second bar takes the lower ends
// of the two rightmost jets, the only jet pixels right of x = 490. The jets' first pixel, (400,
// 70), is on the head and keeps their colour until the head is drawn again.
constexpr Cue kWaterGone[] = {
    Fill(10),
    Bar(315, 71, 490, 255),
    Bar(490, 210, 510, 170),
};

}  // namespace

void WashAnimation(Platform& p) {
  DogAtHome(p.screen);  // the dog at home, also when it was out of sight

  // The shower slides in: the magenta pipe grows from the right edge, the white head stays 20
  // columns wide under its left end, and the pipe's lowest row is grass where the head has passed.
  Perform(p, {Color(5)});
  for (int i = Screen::MaxX(); i >= kShowerStop; --i) {
    if (i % 10 == 0) Perform(p, {kBeep});
    Perform(p, {
                   Line(i, 50, i, 60),  // pipe
                   Fill(15),
                   Bar(i, 60, i + 20, 70),  // head
                   Fill(10),
                   Bar(i + 20, 60, i + 20, 70),  // grass at the head's right end
                   Pause(12),
               });
  }

  // The water: light-cyan jets from the middle of the head's lower edge to x = 320, 330, ...,
  // 510 on row 200, then the burst of clicks, paced so that the water is seen.
  Perform(p, {Color(11)});
  for (int n = 1; n <= kJets; ++n) Perform(p, {Line(400, 70, 310 + 10 * n, 200)});
  for (int n = 1; n <= kClicks; ++n) Perform(p, {Click(500), Pause(kClickMs)});
  Perform(p, kWaterGone);
  DogAtHome(p.screen);  // the clean dog

  // The shower slides out: pipe and head shrink from the left, until the last grass column is
  // the screen's last.
  Perform(p, {Color(5)});
  for (int i = kShowerStop; i <= Screen::MaxX() + 1; ++i) {
    if (i % 10 == 0) Perform(p, {kBeep});
    Perform(p, {
                   Line(i, 50, i, 60),  // pipe
                   Fill(15),
                   Bar(i, 60, i + 20, 70),  // head, one column further right
                   Fill(10),
                   Bar(i - 1, 50, i - 1, 70),  // grass over the column just left
                   Pause(10),
               });
  }
}

}  // namespace kudlen::scene
