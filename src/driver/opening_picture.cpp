// The title picture shown once at start-up: a small white face on black, and below it KUDLEN in
// six large letters, each in its own colours. Every letter stands in a column about 80 pixels
// wide between y 130 and 325, with 12 pixels between letters, and its upright strokes are 26
// pixels thick. Round parts are discs drawn first, so that the bars drawn over them hide the discs'
// outlines inside the letter; openings are drawn last, in black.
#include <array>

#include "driver/screens.h"
#include "scene/figure.h"

namespace kudlen {
namespace {

using namespace scene;

constexpr Step kFace[] = {
    Color(15),
    Fill(15),
    PieSlice(280, 60, 0, 360, 5),    // left eye
    PieSlice(310, 60, 360, 360, 5),  // right eye
    FillEllipse(295, 85, 20, 5),     // mouth
};

// K, x 50 to 129, light green: each arm is one triangle whose third corner hides in the stem.
constexpr std::array<Point, 4> kUpperArm = {{{99, 130}, {129, 130}, {56, 275}, {99, 130}}};
constexpr std::array<Point, 4> kLowerArm = {{{56, 195}, {129, 325}, {99, 325}, {56, 195}}};
constexpr Step kLetterK[] = {
    Color(10),
    Fill(10),
    FillPoly(kLowerArm),
    FillPoly(kUpperArm),
    Bar(50, 130, 75, 325),  // stem, over the arms' inner corners
};

// U, x 142 to 222, brown: a disc for the bowl, two stems down to its centre, and the opening.
constexpr Step kLetterU[] = {
    Color(0),
    Fill(6),
    PieSlice(182, 285, 360, 360, 40),  // bowl
    Bar(142, 130, 167, 285),           // left stem
    Bar(197, 130, 222, 285),           // right stem
    Fill(0),                           // the opening
    Bar(168, 130, 196, 285),
    PieSlice(182, 285, 360, 360, 14),
};

// D, x 234 to 314, white: square at the left, rounded at the right, with a long round opening.
constexpr Step kLetterD[] = {
    Color(0),
    Fill(15),
    PieSlice(274, 170, 360, 360, 40),  // upper right corner
    PieSlice(274, 285, 360, 360, 40),  // lower right corner
    Bar(234, 130, 274, 170),           // upper left
    Bar(234, 170, 314, 285),           // middle
    Bar(234, 285, 274, 325),           // lower left
    Fill(0),                           // the opening
    Bar(260, 170, 288, 285),
    PieSlice(274, 170, 360, 360, 14),
    PieSlice(274, 285, 360, 360, 14),
};

// L, x 326 to 405, magenta with light cyan rings round its two rounded ends.
constexpr Step kLetterL[] = {
    Color(11),
    Fill(5),
    PieSlice(339, 143, 360, 360, 13),  // top of the stem
    PieSlice(392, 312, 360, 360, 13),  // end of the foot
    Bar(326, 143, 351, 325),           // stem
    Bar(339, 300, 392, 325),           // foot
};

// E, x 418 to 497, light blue: the stem and three arms, the middle one shorter.
constexpr Step kLetterE[] = {
    Color(0),
    Fill(9),
    Bar(418, 130, 443, 325),  // stem
    Bar(444, 130, 497, 155),  // top arm
    Bar(444, 215, 485, 240),  // middle arm
    Bar(444, 300, 497, 325),  // bottom arm
};

// A diagonal stroke `width` pixels wide from the top row to the bottom row of the title, as
// bars two rows high, each a little further right: from x_top at the top to x_bottom at the foot.
template <int kBands>
constexpr std::array<Step, kBands> Diagonal(int x_top, int x_bottom, int width) {
  std::array<Step, kBands> bars{};
  for (int i = 0; i < kBands; ++i) {
    const int x = x_top + (x_bottom - x_top) * i / (kBands - 1);
    const int y = kTitleTop + 2 * i;
    bars[i] = Bar(x, y, x + width - 1, y + 1);
  }
  return bars;
}

// N, x 510 to 589, light red, bars only: two stems, and the diagonal from the top of the left
// stem down to the foot of the right one.
constexpr Step kLetterN[] = {
    Fill(12),                 // no outline: bars only
    Bar(510, 130, 535, 325),  // left stem
    Bar(564, 130, 589, 325),  // right stem
};
constexpr auto kLetterNDiagonal = Diagonal<(kTitleBottom - kTitleTop + 1) / 2>(510, 562, 28);

}  // namespace

void ShowOpeningPicture(Screen& s) {
  Draw(s, kBlackScreen);
  Draw(s, kFace);
  Draw(s, kLetterK);
  Draw(s, kLetterU);
  Draw(s, kLetterD);
  Draw(s, kLetterL);
  Draw(s, kLetterE);
  Draw(s, kLetterN);
  Draw(s, kLetterNDiagonal);
}

}  // namespace kudlen
