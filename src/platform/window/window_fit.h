// Where the window goes: the largest whole factor of the 640 x 480 picture whose window, with the
// frame the window manager puts around it, fits the part of the screen that panels and docks leave
// free, and the window's place inside that part. Pure arithmetic, for any screen and frame.
#pragma once

namespace kudlen::window {

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

// The frame's thickness on each side (title bar on top, as a rule).
struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowFit {
  int scale = 1;
  int x = 0, y = 0;  // the picture area's top left corner (inside the frame)
  int w = 0, h = 0;  // the picture area's size
  // The largest factor that fits, at least 1; `scale` is this unless one was asked for that fits.
  int largest = 1;
  bool asked_too_large = false;
};

// `asked` 0 means the largest that fits; a larger factor asked for than fits is brought down to
// the largest that does. The framed window is centred in `usable`, and never leaves its top left
// corner when even 1x is too large.
WindowFit FitWindow(const Area& usable, const Frame& frame, int asked);

// The largest whole factor at which the picture fits inside a window of this size (at least 1).
int PictureScale(int width, int height);

}  // namespace kudlen::window
