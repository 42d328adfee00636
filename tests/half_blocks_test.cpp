// The picture in half blocks: where it goes on a terminal of any size, its pixels the means of the
// screen's, and only the cells that changed sent.
#include "platform/terminal/half_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "screen/ega_palette.h"

namespace kudlen::terminal {
namespace {

TEST(HalfBlocks, TheLargest43PlaceInTheMiddle) {
  struct Case {
    int columns, rows;
    Placement place;
  };
  const Case cases[] = {
      {80, 24, {8, 0, 64, 24}},    // rows limit: 48 pixels high, 64 wide
      {80, 30, {0, 0, 80, 30}},    // 80 x 60 pixels: 4:3 exactly
      {200, 30, {60, 0, 80, 30}},  // wide: centred
      {80, 60, {0, 15, 80, 30}},   // high: centred
      {120, 45, {0, 0, 120, 45}},  // 120 x 90
      {3, 3, {}},                  // too small for anything
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Place(c.columns, c.rows), c.place) << c.columns << " x " << c.rows;
    const Placement p = Place(c.columns, c.rows);
    if (p.columns == 0) continue;
    EXPECT_LE(p.column + p.columns, c.columns);
    EXPECT_LE(p.row + p.rows, c.rows);
    EXPECT_EQ(p.columns * 3, p.rows * 2 * 4) << "4:3 in pixels, two a cell";
  }
}

TEST(HalfBlocks, EachHalfIsTheMeanOfTheScreenPixelsItCovers) {
  auto pixels = std::make_unique<Screen::Pixels>();
  // The upper half of the screen white, every other column of the lower half blue.
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x)
      (*pixels)[size_t(y) * Screen::kWidth + size_t(x)] =
          y < Screen::kHeight / 2 ? 15 : (x % 2 ? 1 : 0);
  const Placement p{0, 0, 4, 1};  // 4 x 2 pixels: 160 x 240 screen pixels each
  const Cells cells = ScaleDown(*pixels, kEgaPalette, p);
  ASSERT_EQ(cells.size(), 4u);
  const Rgb white = kEgaPalette[15], blue = kEgaPalette[1];
  for (const Cell& c : cells) {
    EXPECT_TRUE(Same(c.upper, white));
    EXPECT_TRUE(Same(c.lower, Rgb{uint8_t((blue.r + 1) / 2), uint8_t((blue.g + 1) / 2),
                                  uint8_t((blue.b + 1) / 2)}));
  }
}

TEST(HalfBlocks, OnlyTheChangedCellsAreSent) {
  const Placement p{2, 1, 4, 3};
  const Cell dark{{0, 0, 0}, {0, 0, 0}}, lit{{200, 10, 10}, {0, 0, 0}};
  Cells before(12, dark), after = before;
  const std::string first = Changes({}, before, p, ColourMode::kTrueColour);
  EXPECT_NE(first.find("\033[2J"), std::string::npos) << "a first picture clears the screen";
  EXPECT_EQ(Changes(before, after, p, ColourMode::kTrueColour), "") << "nothing changed";
  after[5] = lit;  // row 1, column 1: the terminal's row 3, column 4
  after[6] = lit;
  EXPECT_EQ(Changes(before, after, p, ColourMode::kTrueColour),
            "\033[3;4H\033[38;2;200;10;10m\033[48;2;0;0;0m\u2580\u2580")
      << "one move for a run of cells, the colours once";
  EXPECT_EQ(
      Changes(before, after, p, ColourMode::k256),
      "\033[3;4H\033[38;5;" + std::to_string(Xterm256(lit.upper)) + "m\033[48;5;16m\u2580\u2580");
}

TEST(HalfBlocks, The256ColoursNearest) {
  EXPECT_EQ(Xterm256({0, 0, 0}), 16);
  EXPECT_EQ(Xterm256({255, 255, 255}), 231);
  EXPECT_EQ(Xterm256({255, 0, 0}), 196);
  EXPECT_EQ(Xterm256({128, 128, 128}), 244);  // a grey of the ramp, nearer than the cube's
}

}  // namespace
}  // namespace kudlen::terminal
