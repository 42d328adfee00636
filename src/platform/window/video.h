// The window that shows the screen: the 640 x 480 picture as large as the window or the screen
// lets it be, by the rule of platform/picture_fit.h (a whole factor, sharp, where that fills most
// of the room; else enlarged and smoothed down), centred on black in a window that may be resized
// or made full screen.
//
// Two ways to the display. By default the picture goes through the window's own framebuffer (on
// X11 a shared-memory image of ours, elsewhere SDL's): our code turns the 16 colour numbers into
// the display's pixels at the whole factor, only over the part of the picture that changed, and
// the X server copies that part, in bands while we convert the next. No GL library is loaded, which
// keeps the start fast and the process small on machines without a GPU. With `gpu` SDL's
// accelerated renderer takes a 640 x 480 texture and the GPU scales it, which costs the GL stack's
// start and memory but the least per frame on real graphics hardware.
//
// Used from the window's thread only, with SDL's video started.
#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/window/desktop.h"
#include "platform/window/monotonic_clock.h"
#include "platform/window/picture_scaler.h"
#include "platform/window/window_fit.h"
#include "platform/window/x11_image.h"
#include "screen/display_driver.h"
#include "screen/screen.h"

namespace kudlen::window {

struct VideoOptions {
  bool fullscreen = false;
  int scale = 0;     // 0: the largest whole factor that fits the screen
  bool gpu = false;  // SDL's accelerated renderer instead of the window's framebuffer
  // SDL's framebuffer even on X11, where our own shared-memory image presents faster (for
  // comparison).
  bool sdl_framebuffer = false;
  WindowIcon icon;
};

class Video {
 public:
  // The pointer hides after this long without moving over the window (at once in full screen).
  static constexpr std::chrono::seconds kPointerIdle{3};

  Video();
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Makes the window, still hidden: the first picture shows it. Fails with SDL's reason.
  Result<> Open(const VideoOptions& options);
  void Close();

  // Shows a new picture: draws and presents only what changed since the last one, and nothing
  // when nothing did. `band`: the rows drawn on since the last picture shown (Screen::
  // ChangedSince); only they are compared, converted and sent.
  void Show(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette,
            Screen::Rows band = {0, Screen::kHeight});
  // Draws the last picture again, whole (the window was uncovered or resized, or the renderer
  // lost its textures).
  void Repaint();
  // After the renderer lost its textures.
  void RenewTexture();
  void ToggleFullscreen();
  // False while there is no window.
  bool SetTitle(const std::string& title);

  // The pointer moved over the window.
  void PointerMoved();
  // When the pointer is due to hide, while it shows.
  std::optional<TimePoint> pointer_hides_at() const { return pointer_hides_at_; }
  void HideIdlePointer();

  // The display's refresh rate, 60 when it does not say.
  int refresh_hz() const;
  // How often the window was presented to the display.
  uint64_t presents() const { return presents_; }

 private:
  void ShowWindow();
  void MakeTexture();
  void Draw(PictureRect rect, bool whole);
  // The size of the window as it shows, asked anew for a whole picture (after a resize, a switch
  // of full screen, an uncovering) and kept for the parts drawn between.
  void WindowSize(bool ask, int* w, int* h);
  void DrawToSurface(PictureRect rect, bool whole);
  void DrawToImage(PictureRect rect, bool whole);
  void DrawToRenderer(PictureRect rect);
  void SetPointerShown(bool shown);

  VideoOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // with options_.gpu
  SDL_Texture* texture_ = nullptr;
  // With options_.gpu, at a size that is no whole factor: the picture enlarged by the factor.
  SDL_Texture* enlarged_ = nullptr;
  int enlarged_factor_ = 0;
  X11Image image_;  // when open, the window's framebuffer
  // What the last present drew into the image that the next one does not draw into (game pixels).
  PictureRect other_drew_;
  bool other_drew_whole_ = true;
  bool shown_ = false;
  bool has_picture_ = false;
  std::unique_ptr<Screen::Pixels> drawn_;  // the picture on the window
  int shown_w_ = 0, shown_h_ = 0;          // the window's size as it shows, from WindowSize
  std::array<Rgb, 16> palette_{};
  // The framebuffer's pixel format (kImageFormat: our X11 image's) and the 16 colours in it; 0
  // when they are to be mapped again.
  static constexpr uint32_t kImageFormat = ~0u;
  uint32_t format_ = 0;
  std::array<uint32_t, 16> colours_{};
  // At a size that is no whole factor, and the format_ it was prepared for.
  SmoothScaler smooth_;
  uint32_t smooth_format_ = 0;
  uint64_t presents_ = 0;
  std::optional<TimePoint> pointer_hides_at_;
};

}  // namespace kudlen::window
