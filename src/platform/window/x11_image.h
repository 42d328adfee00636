// The window's pixels in shared-memory images of our own (MIT-SHM) on an X11 display, put into
// the window a part at a time without waiting: the X server copies one part while we write the
// next. There are two images, and a present draws into the one the last present did not: the
// server tells when it has copied a part (a completion event), and an image is written only once
// the server has copied every part put from it, two presents before, so a present never waits for
// the server's round trip, and memory the server reads is never written. SDL's own framebuffer
// waits for the server after every update.
//
// Only for windows of red, green and blue bits in 4 bytes a pixel on a display that shares memory
// with us (the usual local X server); elsewhere `Open` says no and the window's SDL framebuffer is
// used. The images go through a connection to the display of their own, whose only events are
// their completions (SDL's connection reads its own). Used from the window's thread only.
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

  // The images made `w` x `h` (the window's size), anew when they were another size, and the
  // one to draw into next ready to be written: gives false if they could not be made, and
  // `*renewed` is set when their pixels are new (both to be drawn whole).
  bool Fit(int w, int h, bool* renewed);
  // The image to draw into, as Fit left it.
  uint8_t* pixels() const;
  int pitch() const;
  int width() const;
  int height() const;
  // A colour as the window's pixel value.
  uint32_t Map(Rgb colour) const;

  // The server is asked to copy this part of the image drawn into to the window; it is not
  // waited for.
  void Put(int x, int y, int w, int h);
  // The present is done: the next one draws into the other image (which lacks what this one
  // drew).
  void Flip();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kudlen::window
