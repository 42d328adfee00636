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

  // Scale's pixels for every grid unit a text of usual length reaches, at one size, made once
  // for all the texts drawn at that size: the same values, without a division per point.
  class SizeTable {
   public:
    SizeTable(const StrokeFont& font, int size);
    int size() const { return size_; }
    int operator()(int units) const {
      const unsigned at = unsigned(units - kLowest);
      return at < pixels_.size() ? pixels_[at] : Scaled(size_, units, units_per_size_);
    }

   private:
    static constexpr int kLowest = -128;  // the lowest a stroke's grid point reaches
    int size_, units_per_size_;
    std::vector<int> pixels_;
  };
  // Draw at the size of `table` (made from this font), with `line` called directly.
  template <typename Line>
  void Draw(int x, int y, const SizeTable& table, std::string_view text, Line&& line) const {
    DrawScaled(x, y, text, table, line);
  }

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
  int Scale(int size, int units) const { return Scaled(size, units, units_per_size); }
  static int Scaled(int size, int units, int units_per_size);

  std::vector<Glyph> glyphs;  // indexed by character code - first
  uint8_t first = 32;
  uint8_t units_per_size = 4;  // grid units per step of text size (pixels = units * size / this)
  // Grid y runs downwards from the top of the capitals (0) to the baseline (cap_height); the
  // descenders reach cap_height + descent.
  uint8_t cap_height = 8;
  uint8_t descent = 3;

  bool operator==(const StrokeFont&) const = default;

 private:
  // Every stroke of `text` at (x, y), each grid unit made pixels by `scale`. The pen moves in
  // grid units and every point is scaled from its grid position, so rounding never adds up along
  // a line of text.
  template <typename Scale, typename Line>
  void DrawScaled(int x, int y, std::string_view text, const Scale& scale, Line& line) const {
    ForEachGlyph(text, [&](const Glyph& g, int pen) {
      for (const Stroke& s : g.strokes)
        line(x + scale(pen + s.x1), y + scale(s.y1), x + scale(pen + s.x2), y + scale(s.y2));
    });
  }

 public:
  // Calls place(glyph, pen) for every glyph of `text`, with the pen's grid position before it.
  template <typename Place>
  void ForEachGlyph(std::string_view text, Place&& place) const {
    const Glyph* space = Find(' ');
    int pen = 0;
    for (unsigned char c : text) {
      const Glyph* g = Find(c);
      if (g == nullptr) {
        pen += space ? space->advance : 0;
        continue;
      }
      place(*g, pen);
      pen += g->advance;
    }
  }
};

}  // namespace kudlen
