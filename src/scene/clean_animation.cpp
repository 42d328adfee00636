// Cleaning: a broom lying on its side sweeps five times over the patch x 0 to 55, y 240 to 290 at
// the lower left of the garden, pushed right and drawn back left with a high tick at every pixel
// it moves; then the patch is grass again. Nothing right of x = 59 is touched.
#include "scene/animations.h"
#include "scene/cues.h"

namespace kudlen::scene {
namespace {

constexpr int kSweeps = 5;
constexpr int kReach = 50;  // the broom's tip moves between x = 1 and x = 50

// The broom's bristles: yellow strokes 11 pixels long ending at x = tip, on the rows of the patch
// that are multiples of 3 (240, 243, ..., 288). Leaves colour 0 for the broom's back.
void Bristles(Platform& p, int tip) {
  Perform(p, {Color(14)});
  for (int j = 240; j <= 290; ++j) {
    if (j % 3 == 0) Perform(p, {Line(tip - 10, j, tip, j)});
  }
  Perform(p, {Color(0)});
}

}  // namespace

void CleanAnimation(Platform& p) {
  Perform(p, {Fill(10), Bar(1, 240, 55, 280)});
  for (int sweep = 1; sweep <= kSweeps; ++sweep) {
    // Pushed right: the head is a black block behind the bristles, grass comes back 25 pixels
    // behind the tip, and the handle follows on rows 260 to 270. The tick comes before the
    // handle piece.
    for (int i = 1; i <= kReach; ++i) {
      Bristles(p, i);
      Perform(p, {
                     Line(i - 20, 240, i - 20, 290),           // back of the head
                     Fill(10), Bar(i - 25, 240, i - 25, 290),  // grass column behind it
                     Fill(0), Tone(10000, 30), Bar(i - 25, 260, i - 25, 270),  // handle piece
                 });
    }
    // Drawn back left: the grass column runs 9 pixels right of the tip, so the ground left of
    // the bristles turns black; the tick comes after the handle piece.
    for (int i = kReach; i >= 1; --i) {
      Bristles(p, i);
      Perform(p, {
                     Line(i - 20, 240, i - 20, 290),  // back of the head
                     Fill(10),
                     Bar(i + 9, 240, i + 9, 290),  // grass column ahead of it
                     Fill(0),
                     Bar(i - 25, 260, i - 25, 270),  // handle piece
                     Tone(10000, 30),
                 });
    }
  }
  Perform(p, {Fill(10), Bar(0, 240, 55, 290)});  // the whole patch grass again
}

}  // namespace kudlen::scene
