// Curing: the siren, a syringe down into the dog's back, the open mouth and eight drops, the
// syringe back up and out, then the drops gone and the mouth closed, light grey.
#include "scene/animations.h"
#include "scene/cues.h"
#include "scene/figures.h"

namespace kudlen::scene {
namespace {

constexpr int kSirens = 10;
// The syringe's lowest step: the needle's tip on row 180, 20 rows into the dog's black body.
constexpr int kSyringeLowest = 180;

constexpr Cue kSiren[] = {
    Tone(2000, 250),
    Tone(1000, 125),
};

// The dog's reaction: the mouth wide open, then eight small white drops around the head. The
// left drops mirror the right ones (x = 800 - x), but the last is five rows lower.
constexpr Cue kOpenMouthAndDrops[] = {
    Fill(0),
    FillEllipse(400, 165, 20, 5),  // the white mouth painted black
    Fill(7),
    FillEllipse(400, 165, 15, 15),  // wide open, light grey, black outline
    Color(15),
    Fill(15),
    PieSlice(440, 130, 1, 360, 2),
    PieSlice(360, 130, 1, 360, 2),
    PieSlice(465, 120, 1, 360, 2),
    PieSlice(335, 120, 1, 306, 2),
    PieSlice(475, 140, 1, 360, 2),
    PieSlice(325, 140, 1, 306, 2),
    PieSlice(485, 155, 1, 360, 2),
    PieSlice(315, 160, 1, 306, 2),
};

// Tidying up; neither grass bar reaches the dog.
constexpr Cue kDropsGoneMouthShut[] = {
    Fill(10), Bar(310, 110, 365, 170),        // the four left drops
    Fill(10), Bar(435, 105, 500, 157),        // the four right drops
    Fill(0),  FillEllipse(400, 165, 15, 15),  // the open mouth painted black
    Fill(7),  FillEllipse(400, 165, 20, 5),   // closed again, light grey
};

}  // namespace

void CureAnimation(Platform& p) {
  // The dog at its place with its white mouth, also when a sleep left it in the kennel.
  DogAtHome(p.screen);

  for (int n = 1; n <= kSirens; ++n) Perform(p, kSiren);

  // The syringe comes down in the column x 450 to 460, needle first; the barrel enters at
  // i = 25, the rod at i = 55, the plunger head at i = 80.
  for (int i = 1; i <= kSyringeLowest; ++i) {
    Perform(p, {
                   Color(0), Line(455, i, 455, i - 5),                  // needle
                   Pause(17), Fill(11), Bar(450, i - 25, 460, i - 35),  // barrel, light cyan
                   Fill(10), Bar(450, i - 55, 460, i - 85),             // grass above the barrel
                   Color(0), Line(455, i - 55, 455, i - 85),            // plunger rod
                   Fill(10), Bar(450, i - 85, 460, i - 80),   // grass above the plunger head
                   Color(0), Line(450, i - 80, 460, i - 80),  // plunger head
               });
  }

  Perform(p, kOpenMouthAndDrops);

  // The syringe goes back up and out of the screen, now with a grass row under its barrel.
  for (int i = kSyringeLowest; i >= 1; --i) {
    Perform(p, {
                   Color(0),
                   Line(450, i - 80, 460, i - 80),  // plunger head one row higher
                   Fill(10),
                   Bar(450, i - 79, 460, i - 79),  // grass over its old row...
                   Color(0),
                   Line(455, i - 79, 455, i - 79),  // ...with a rod pixel
                   Fill(11),
                   Bar(450, i - 55, 460, i - 40),  // barrel top
                   Fill(10),
                   Bar(450, i - 21, 460, i - 21),  // grass row under the barrel
                   Color(0),
                   Line(455, i - 20, 455, i - 20),  // needle pixel
                   Fill(10),
                   Bar(455, i, 455, i),  // grass under the needle's tip
                   Color(0),
                   Line(455, 180, 455, 160),  // mends the body where the tip left grass on it
                   Pause(17),
               });
  }

  Perform(p, kDropsGoneMouthShut);
}

}  // namespace kudlen::scene
