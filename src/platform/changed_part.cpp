/*
 * Finds one rectangle covering every difference between two pictures in rows y0 up to but not
 * including y1, its sides widened to multiples of 8 pixels.
 */
#include "platform/changed_part.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "screen/screen.h"

namespace kudlen {

PictureRect ChangedPart(const uint8_t* before, const uint8_t* now, int y0, int y1) {
  // By 8 pixels at a time.
  constexpr int kWords = Screen::kWidth / 8;
  // Begins inside out, so the first differing row sets all four sides.
  PictureRect r{Screen::kWidth, Screen::kHeight, 0, 0};
  for (int y = std::max(y0, 0); y < std::min(y1, Screen::kHeight); ++y) {
    const uint8_t* a = before + size_t(y) * Screen::kWidth;
    const uint8_t* b = now + size_t(y) * Screen::kWidth;
    if (std::memcmp(a, b, Screen::kWidth) == 0) continue;
    int first = 0, last = kWords - 1;
    auto differs = [&](int i) {
      uint64_t u, v;
      std::memcpy(&u, a + 8 * i, 8);
      std::memcpy(&v, b + 8 * i, 8);
      return u != v;
    };
    while (!differs(first)) ++first;
    while (!differs(last)) --last;
    // If words 3 to 5 differ, x0 is at most 24 and x1 at least 48.
    r.x0 = std::min(r.x0, 8 * first);
    r.x1 = std::max(r.x1, 8 * last + 8);
    r.y0 = std::min(r.y0, y);
    r.y1 = y + 1;
  }
  return r.empty() ? PictureRect{} : r;
}

}  // namespace kudlen
