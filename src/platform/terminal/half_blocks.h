// The 640 x 480 picture on a terminal: each character cell shows two pixels one above the other,
// the upper half block "▀" in the upper pixel's colour on the lower pixel's. The picture is scaled
// down to the largest 4:3 size the terminal holds (a cell is about twice as high as wide, so its
// two halves are about square) and put in the middle; each pixel of it is the mean of the
// picture's pixels it covers, so that a thin line stays visible.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/display_driver.h"
#include "screen/screen.h"

namespace kudlen::terminal {

// Where the picture lies on a terminal of `columns` x `rows` cells: its first cell and its size
// in cells (its height in pixels is twice its rows). Empty (0 x 0) when not even 4 x 2 fit.
struct Placement {
  int column = 0, row = 0;
  int columns = 0, rows = 0;
  bool operator==(const Placement&) const = default;
};
Placement Place(int columns, int rows);

// What the terminal is told it can show: 24-bit colour, the 256 colours of xterm's table, or no
// colour (the two halves as blocks and spaces: light or dark).
enum class ColourMode { kTrueColour, k256, kMonochrome };

inline bool Same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// One cell: the upper and lower pixel's colours.
struct Cell {
  Rgb upper, lower;
  bool operator==(const Cell& o) const { return Same(upper, o.upper) && Same(lower, o.lower); }
};
using Cells = std::vector<Cell>;  // placement.columns x placement.rows, row by row

// The picture's cells for `placement`.
Cells ScaleDown(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette,
                const Placement& placement);

// The index in xterm's 256-colour table nearest to `c` (its 6 x 6 x 6 cube or its greys).
int Xterm256(Rgb c);

// The bytes that change the terminal from showing `before` to `after` (both for `placement`):
// only the cells that differ, each run of them after one cursor move, the colours only where they
// change. With `before` empty (a first picture, a resize) every cell is sent, after clearing the
// screen.
std::string Changes(const Cells& before, const Cells& after, const Placement& placement,
                    ColourMode mode);

}  // namespace kudlen::terminal
