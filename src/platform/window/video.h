// The window that shows the screen: the 640 x 480 picture scaled up by a whole factor, sharp,
// centred on black in a window that may be resized or made full screen.
// Used from the window's thread only, with SDL's video started.
#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <array>
#include <cstdint>
#include <string>

#include "screen/display_driver.h"
#include "screen/screen.h"
#include "platform/window/desktop.h"

namespace kudlen::window {

struct VideoOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: the largest whole factor that fits the desktop
  WindowIcon icon;
};

class Video {
 public:
  Video() = default;
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  bool Open(const VideoOptions& options, std::string* error);
  void Close();

  // Shows a new picture.
  void Show(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette);
  // Shows the last picture again (after the window was uncovered or resized).
  void Present();
  // After the renderer lost its textures.
  void Renew(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette);
  void ToggleFullscreen();
  // The display's refresh rate, 60 when it does not say.
  int refresh_hz() const;

  // The largest whole factor at which the picture fits a desktop area of this size (at least 1).
  static int FittingScale(int width, int height);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace kudlen::window
