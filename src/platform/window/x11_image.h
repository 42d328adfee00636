// The window's pixels in a shared-memory image of our own (MIT-SHM) on an X11 display, put into
// the window a part at a time without waiting for each: the X server copies one part while we
// write the next, and `Wait` waits for them all, so that memory the server reads is never
// written. SDL's own framebuffer waits for the server after every update.
//
// Only for windows of red, green and blue bits in 4 bytes a pixel on a display that shares memory
// with us (the usual local X server); elsewhere `Open` says no and the window's SDL framebuffer is
// used. Used from the window's thread only.
#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <memory>

#include "screen/display_driver.h"

namespace kudlen::window {

// The size the X server gives `window` itself, which is what shows: SDL's own idea of it can be
// another, as after a switch to full screen that no window manager carried out (SDL then takes
// the window for as large as the screen while it kept its size). False off X11.
bool X11WindowSize(SDL_Window* window, int* w, int* h);

class X11Image {
 public:
  X11Image();
  ~X11Image();
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  // For `window`; false where it cannot be (another video system, no shared memory, another
  // kind of pixel).
  bool Open(SDL_Window* window);
  void Close();
  bool is_open() const;

  // The image made `w` x `h` (the window's size), anew when it was another size: gives false if
  // it could not be made, and `*renewed` is set when its pixels are new (to be drawn whole).
  bool Fit(int w, int h, bool* renewed);
  uint8_t* pixels() const;
  int pitch() const;
  int width() const;
  int height() const;
  // A colour as the window's pixel value.
  uint32_t Map(Rgb colour) const;

  // The server is asked to copy this part of the image into the window; it is not waited for.
  void Put(int x, int y, int w, int h);
  // Until the server has copied every part put.
  void Wait();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kudlen::window
