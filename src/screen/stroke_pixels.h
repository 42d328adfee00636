// The stroked font's glyphs at one text size as the pixels their strokes light, each made the
// first time it is drawn: a text is then stores of its glyphs' pixels, not its strokes' lines
// stepped again at every text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/stroke_font.h"

namespace kudlen {

class StrokePixels {
 public:
  // `pitch`: the framebuffer's bytes a row, for the pixels' offsets.
  StrokePixels(const StrokeFont& font, int size, int pitch);
  int size() const { return size_; }

  struct Glyph {
    bool made = false;
    int left = 0, right = -1, top = 0, bottom = -1;  // the box of its pixels about its origin
    std::vector<int> offsets;                        // each pixel's dy * pitch + dx
    std::vector<std::array<int, 2>> points;          // each pixel's dx, dy
  };

  // Calls draw(glyph, x, y) for every glyph of `text` drawn with its top-left corner at (x, y),
  // (x, y) the glyph's origin: the same pixels as its strokes scaled and drawn as lines.
  template <typename Draw>
  void Each(const StrokeFont& font, int x, int y, std::string_view text, Draw&& draw) {
    font.ForEachGlyph(text, [&](const StrokeFont::Glyph& g, int pen) {
      // Scaling rounds n * size / units to the nearest, halves upwards, which moves by whole
      // pixels with n moved by whole periods: a pen a whole number of periods on shifts the
      // glyph's pixels by whole pixels, so one set of pixels serves each phase of the pen.
      // A whole period is a whole number of pixels, `step`: the pen's periods and phase take
      // one division.
      int periods = pen / period_, phase = pen % period_;
      if (phase < 0) phase += period_, --periods;
      draw(Of(font, g, phase), x + periods * step_, y);
    });
  }

 private:
  const Glyph& Of(const StrokeFont& font, const StrokeFont::Glyph& g, int phase);

  int size_, pitch_;
  int period_;                 // grid units after which the pen's pixels are whole again
  int step_;                   // the pixels of a period
  std::vector<Glyph> glyphs_;  // by glyph index * period + phase
};

}  // namespace kudlen
