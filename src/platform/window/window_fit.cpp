/*
 * Integer division picks the picture's whole factor, from which the window's size and centred
 * place follow.
 */
#include "platform/window/window_fit.h"

#include <algorithm>

#include "screen/screen.h"

namespace kudlen::window {

int PictureScale(int width, int height) {
  // 1920 x 1080 gives min(3, 2) = 2; the floor of 1 lets callers divide by the result.
  return std::max(1, std::min(width / Screen::kWidth, height / Screen::kHeight));
}

WindowFit FitWindow(const Area& usable, const Frame& frame, int asked) {
  WindowFit fit;
  fit.largest =
      PictureScale(usable.w - frame.left - frame.right, usable.h - frame.top - frame.bottom);
  fit.asked_too_large = asked > fit.largest;
  // Zero or negative `asked` also takes the largest.
  fit.scale = asked > 0 && !fit.asked_too_large ? asked : fit.largest;
  fit.w = Screen::kWidth * fit.scale;
  fit.h = Screen::kHeight * fit.scale;
  const int outer_w = fit.w + frame.left + frame.right;
  const int outer_h = fit.h + frame.top + frame.bottom;
  // Without the floor of 0, an oversized window would start left of the area.
  fit.x = usable.x + std::max(0, (usable.w - outer_w) / 2) + frame.left;
  fit.y = usable.y + std::max(0, (usable.h - outer_h) / 2) + frame.top;
  return fit;
}

}  // namespace kudlen::window
