// The built-in 8 x 8 bitmap font (font 0): one byte a row, top row first, high bit leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace kudlen {

using BitmapGlyph = std::array<uint8_t, 8>;
// The glyph of character code c; codes without a glyph of their own give a blank.
const BitmapGlyph& BitmapFontGlyph(unsigned char c);

}  // namespace kudlen
