// How the game's 640 x 480 picture fills the room a backend has for it (a window, a screen, the
// part of a page the controls leave), in display pixels: the largest 4:3 picture that fits. Where
// a whole number of display pixels for each of the game's pixels fills most of that, the picture
// is shown at that whole factor, every pixel a sharp square, and the rest of the room stays
// black. Otherwise the picture is scaled as the best emulators scale to a fractional size
// (sharp-bilinear): enlarged by the next whole factor, pixel for pixel, and smoothed down once to
// its size, so that every column of the game's is as wide as the next and the checker fills do not
// shimmer. The window and the page both follow this rule (the page gets kWholeFactorFills from
// the build's constants).
#pragma once

#include <algorithm>

#include "screen/screen.h"

namespace kudlen {

// A whole factor is used when its picture is at least this much of the largest one's width.
constexpr double kWholeFactorFills = 0.9;

struct PictureFit {
  int factor = 1;             // the whole factor the game's pixels are enlarged by
  int width = 0, height = 0;  // the picture's size on the display
  // Smoothed down from `factor` times the picture, rather than shown at it.
  constexpr bool smoothed() const { return width != factor * Screen::kWidth; }
};

constexpr PictureFit FitPicture(int room_width, int room_height) {
  constexpr int kW = Screen::kWidth, kH = Screen::kHeight;
  // The largest 4:3 picture in the room (never less than a pixel).
  const int width = std::max(1, std::min(room_width, room_height * kW / kH));
  const int whole = width / kW;
  if (whole >= 1 && whole * kW >= kWholeFactorFills * width) return {whole, whole * kW, whole * kH};
  return {std::max(1, (width + kW - 1) / kW), width, std::max(1, (width * kH + kW / 2) / kW)};
}

}  // namespace kudlen
