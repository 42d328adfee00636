// The 16-colour picture into a display's pixels at a whole factor: each pixel a square of
// `scale` x `scale` pixels of its colour. The heart of presenting, so the 4-byte case goes 8 or
// 16 pixels at a time where the processor can (at 1x AVX2's permutes as the palette lookup,
// else SSSE3's byte shuffle), stored past the cache.
// At a size that is no whole factor, SmoothScaler: the picture enlarged and smoothed down once.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/changed_part.h"
#include "platform/picture_fit.h"
#include "screen/display_driver.h"

namespace kudlen::window {

using kudlen::ChangedPart;
using kudlen::PictureRect;

// Pixels `rect` of the 640-wide `picture` into `target`, the top left corner of the whole
// picture's place on the display, `pitch` bytes a row, `bytes` (2 or 4) a pixel; `colours` are
// the 16 colours as the display's pixel values.
void ScalePicture(const uint8_t* picture, const uint32_t* colours, PictureRect rect, int scale,
                  uint8_t* target, int pitch, int bytes);

// The vector forms ScalePicture takes where the processor has them: 2 (AVX2 at 1x, SSSE3 at the
// other factors), 1 (SSSE3 alone), 0 (neither). A test narrows them, so that each form is
// checked on a machine that has the widest; gives the level taken.
int LimitPictureScalerVectors(int level);

// Where a display's pixel keeps each of its colours' bits (true colour, 8 bits a colour or fewer).
struct PixelMasks {
  uint32_t red = 0, green = 0, blue = 0;
  int bytes = 4;  // 2 or 4 a pixel
};

// The picture at a size that is no whole factor (a PictureFit that is smoothed): as if enlarged by
// the fit's whole factor, pixel for pixel, and smoothed down once by area, every display pixel the
// mean of the enlarged pixels it covers. An enlarged pixel is a game's pixel, so that mean is the
// game's pixels it covers, each by the part it covers: a display pixel is smaller than a game's
// pixel and covers at most two of them across and two down. The enlarged picture is never made;
// the parts are worked out once per size. Every game column covers the same width of the display,
// and most display pixels lie inside one game pixel and take its colour as it is.
class SmoothScaler {
 public:
  // For `fit`, the 16 colours, and the display's pixel format.
  void Prepare(const PictureFit& fit, const std::array<Rgb, 16>& palette, const PixelMasks& masks);
  // The display pixels, from the picture's top left corner, that game pixels `rect` reach.
  PictureRect Reach(PictureRect rect) const;
  // Display pixels `area` (as Reach gives, relative to the picture's corner) from the 640-wide
  // `picture` into `target`, the picture's top left corner on the display, `pitch` bytes a row.
  void Draw(const uint8_t* picture, PictureRect area, uint8_t* target, int pitch) const;

 private:
  // One display column's or row's two game pixels and the second's part of it, 0 to 256.
  struct Tap {
    int first, second, weight;
  };
  static std::vector<Tap> Taps(int game, int display);
  uint32_t Pixel(int r, int g, int b) const;

  PictureFit fit_;
  PixelMasks masks_;
  std::array<Rgb, 16> palette_{};
  std::array<uint32_t, 16> colours_{};
  std::array<std::array<uint32_t, 256>, 3> channels_{};  // each colour's level as pixel bits
  std::vector<Tap> columns_, rows_;
};

}  // namespace kudlen::window
