// The part of the picture that changed between two presents, which is all a present sends: the
// window's and the page's both.
#pragma once

#include <cstdint>

namespace kudlen {

// A rectangle of the game's pixels.
struct PictureRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // ends excluded
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Where the 640-wide picture `now` differs from `before` within rows y0 .. y1 - 1 (the rows the
// screen marks as drawn on since `before`; the others are the same): the smallest rectangle of
// whole 8-pixel columns holding every difference, empty when there is none.
PictureRect ChangedPart(const uint8_t* before, const uint8_t* now, int y0, int y1);

}  // namespace kudlen
