// Feeding: striped food falls into the bowl, the dog comes to the kennel and chews twenty times
// with a low buzz, then goes home, and the bowl is whole and empty again.
#include "scene/animations.h"
#include "scene/cues.h"
#include "scene/figures.h"

namespace kudlen::scene {
namespace {

// The food block: 11 columns, red on the even ones and yellow on the odd ones, 30 rows high.
constexpr int kFoodLeft = 220, kFoodRight = 230, kFoodRows = 30;
// The block's lowest row when it rests on the bowl, whose flat top edge is row 260.
constexpr int kFoodRest = 259;
// The fall has no pause of its own, and at the speed of drawing on today's machines it would be
// over before the screen shows a frame of it. A small fixed pause per row keeps it visible: the
// 259 rows take about half a second (docs/fidelity.md).
constexpr int kFallRowMs = 2;
constexpr int kChews = 20;

}  // namespace

void FeedAnimation(Platform& p) {
  // The food falls: row i of the block is drawn, and row i - 30 becomes grass again, so that the
  // block leaves no trail (for i up to 29 that row is above the screen). It crosses the roof's
  // right tip at (220, 120), which is left as grass.
  for (int i = 1; i <= kFoodRest; ++i) {
    for (int x = kFoodLeft; x <= kFoodRight; ++x) {
      Perform(p, {
                     Color(x % 2 == 0 ? 4 : 14),
                     Line(x, i, x, i),
                 });
    }
    Perform(p, {
                   Fill(10),
                   Bar(kFoodLeft, i - kFoodRows, kFoodRight, i - kFoodRows),
                   Pause(kFallRowMs),
               });
  }

  // The dog comes to the bowl, the food beside its front paw; its home place becomes grass.
  DogAtKennel(p.screen);

  // It chews: the mouth of the dog by the kennel black on odd chews, light grey on even ones.
  for (int n = 1; n <= kChews; ++n) {
    Perform(p, {
                   Color(0),
                   Fill(n % 2 == 1 ? 0 : 7),
                   FillEllipse(250, 165, 20, 5),  // mouth
                   Tone(20, 75),
                   Pause(250),
               });
  }

  // Back home. The grass over the dog by the kennel also takes the food and the roof's tip, and
  // the bowl is drawn whole again.
  DogAtHome(p.screen, EyeRing::kOn);
  ClearDogAtKennel(p.screen);
}

}  // namespace kudlen::scene
