#include "platform/bitmap_font.h"

namespace kudlen {

// Placeholder until the font is drawn: every glyph blank.
const BitmapGlyph& BitmapFontGlyph(unsigned char) {
  static const BitmapGlyph blank{};
  return blank;
}

}  // namespace kudlen
