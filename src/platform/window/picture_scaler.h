// The 16-colour picture into a display's pixels at a whole factor: each pixel a square of
// `scale` x `scale` pixels of its colour. The heart of presenting, so the 4-byte case goes 16
// pixels at a time where the processor can (SSSE3's byte shuffle as the palette lookup).
#pragma once

#include <cstdint>

namespace kudlen::window {

struct PictureRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // ends excluded
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Pixels `rect` of the 640-wide `picture` into `target`, the top left corner of the whole
// picture's place on the display, `pitch` bytes a row, `bytes` (2 or 4) a pixel; `colours` are
// the 16 colours as the display's pixel values.
void ScalePicture(const uint8_t* picture, const uint32_t* colours, PictureRect rect, int scale,
                  uint8_t* target, int pitch, int bytes);

}  // namespace kudlen::window
