// The stroked font of LITT.CHR: each glyph a list of line strokes on a small grid, scaled by the
// text size. The file format is described in docs/file-formats.md.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kudlen {

class StrokeFont {
 public:
  // The font a compiled font file's bytes hold; nullopt when they are not a valid font. The
  // graphics start reads the file (driver/graphics.h).
  static std::optional<StrokeFont> Parse(std::span<const uint8_t> bytes);
  // The file form of this font, as Parse reads it back.
  std::vector<uint8_t> Serialize() const;

  using LineFn = std::function<void(int x1, int y1, int x2, int y2)>;
  // Calls `line` for every stroke of `text` drawn with its top-left corner at (x, y).
  void Draw(int x, int y, int size, std::string_view text, const LineFn& line) const;

  struct Stroke {
    int8_t x1, y1, x2, y2;
    bool operator==(const Stroke&) const = default;
  };
  struct Glyph {
    int8_t advance = 0;
    std::vector<Stroke> strokes;
    bool operator==(const Glyph&) const = default;
  };
  // The glyph of character code c, or nullptr when the font has none; such characters are drawn
  // as blanks as wide as a space.
  const Glyph* Find(unsigned char c) const;
  // Grid units to pixels at a text size: units * size / units_per_size, rounded to nearest.
  int Scale(int size, int units) const;

  std::vector<Glyph> glyphs;  // indexed by character code - first
  uint8_t first = 32;
  uint8_t units_per_size = 4;  // grid units per step of text size (pixels = units * size / this)
  // Grid y runs downwards from the top of the capitals (0) to the baseline (cap_height); the
  // descenders reach cap_height + descent.
  uint8_t cap_height = 8;
  uint8_t descent = 3;

  bool operator==(const StrokeFont&) const = default;
};

}  // namespace kudlen
