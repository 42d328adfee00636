// Looking at pictures in tests: the box around the pixels that meet a test.
#pragma once

#include <algorithm>
#include <ostream>

#include "screen/screen.h"

namespace kudlen::testing {

// The colour of pixel (x, y). Only tests read a screen pixel by pixel: the game never reads its
// screen back, and a front end takes it whole.
inline uint8_t Pixel(const Screen& s, int x, int y) { return s.pixels()[y * Screen::kWidth + x]; }

// x1 > x2 when no pixel meets the test.
struct Box {
  int x1 = Screen::kWidth, y1 = Screen::kHeight, x2 = -1, y2 = -1;
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "x " << b.x1 << ".." << b.x2 << ", y " << b.y1 << ".." << b.y2;
}

// The smallest box holding every pixel (x, y) for which `lit(x, y)` holds.
template <typename Pred>
Box BoxWhere(Pred lit) {
  Box b;
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x)
      if (lit(x, y))
        b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
  return b;
}

// The box around every pixel that is not black.
inline Box InkBox(const Screen& s) {
  return BoxWhere([&](int x, int y) { return Pixel(s, x, y) != 0; });
}

}  // namespace kudlen::testing
