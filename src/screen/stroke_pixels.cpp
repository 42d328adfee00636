/*
 * Turns a glyph's strokes into the pixels they light at one size and keeps them for each phase of
 * the pen within a period. The constructor lays out one empty slot per glyph and phase; Of fills a
 * slot when first asked for it.
 */
#include "screen/stroke_pixels.h"

#include <algorithm>
#include <numeric>

#include "screen/line_steps.h"

namespace kudlen {

StrokePixels::StrokePixels(const StrokeFont& font, int size, int pitch)
    : size_(size), pitch_(pitch) {
  // The scale is units * size / units_per_size (each at least 1): whole again every
  // units_per_size / gcd grid units.
  const int units = std::max(1, int(font.units_per_size)), scale = std::max(1, size);
  // With 21 units and size 12 the gcd is 3: every 7 grid units are exactly 4 pixels.
  period_ = units / std::gcd(units, scale);
  step_ = scale / std::gcd(units, scale);
  glyphs_.resize(font.glyphs.size() * size_t(period_));
}

const StrokePixels::Glyph& StrokePixels::Of(const StrokeFont& font, const StrokeFont::Glyph& g,
                                            int phase) {
  // The index comes from the address of `g`, so it must be an element of font.glyphs itself, not a
  // copy.
  Glyph& made = glyphs_[size_t(&g - font.glyphs.data()) * size_t(period_) + size_t(phase)];
  if (made.made) return made;
  // Set even when there are no strokes: such a glyph keeps its empty box, right less than left,
  // and is not made again.
  made.made = true;
  for (const StrokeFont::Stroke& s : g.strokes) {
    ForEachLinePixel(font.Scale(size_, phase + s.x1), font.Scale(size_, s.y1),
                     font.Scale(size_, phase + s.x2), font.Scale(size_, s.y2), [&](int x, int y) {
                       if (made.points.empty()) {
                         made.left = made.right = x;
                         made.top = made.bottom = y;
                       }
                       made.left = std::min(made.left, x);
                       made.right = std::max(made.right, x);
                       made.top = std::min(made.top, y);
                       made.bottom = std::max(made.bottom, y);
                       made.points.push_back({x, y});
                       made.offsets.push_back(y * pitch_ + x);
                     });
  }
  // Strokes cross and meet: each pixel stored once, in the framebuffer's order.
  std::sort(made.offsets.begin(), made.offsets.end());
  // Only `offsets` loses its repeats; `points` keeps them, in stroke order.
  made.offsets.erase(std::unique(made.offsets.begin(), made.offsets.end()), made.offsets.end());
  return made;
}

}  // namespace kudlen
