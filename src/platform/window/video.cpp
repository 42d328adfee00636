#include "platform/window/video.h"

#include <SDL.h>

#include <algorithm>

namespace kudlen::window {

Video::~Video() { Close(); }

int Video::FittingScale(int width, int height) {
  return std::max(1, std::min(width / Screen::kWidth, height / Screen::kHeight));
}

bool Video::Open(const VideoOptions& options, std::string* error) {
  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? FittingScale(usable.w, usable.h) : 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Presenting must never wait for the display: the game's pauses are timed on their own.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Hidden until the renderer is made: making it may replace the window (for another visual),
  // and the player, a window manager or a screenshot tool should only ever see the final one.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Kudlen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             Screen::kWidth * scale, Screen::kHeight * scale, flags);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    SDL_RenderSetLogicalSize(renderer_, Screen::kWidth, Screen::kHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 Screen::kWidth, Screen::kHeight);
  }
  if (!texture_) {
    if (error) *error = SDL_GetError();
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, Screen::kWidth, Screen::kHeight);
  SetWindowIcon(window_, options.icon);
  SDL_ShowWindow(window_);
  return true;
}

void Video::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void Video::Show(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette) {
  if (!texture_) return;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] =
        0xff000000u | uint32_t(palette[i].r) << 16 | uint32_t(palette[i].g) << 8 | palette[i].b;
  void* target;
  int pitch;
  if (SDL_LockTexture(texture_, nullptr, &target, &pitch) != 0) return;
  for (int y = 0; y < Screen::kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
    const uint8_t* from = pixels.data() + y * Screen::kWidth;
    for (int x = 0; x < Screen::kWidth; ++x) row[x] = colours[from[x] & 15];
  }
  SDL_UnlockTexture(texture_);
  Present();
}

void Video::Present() {
  if (!renderer_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void Video::Renew(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette) {
  if (!renderer_) return;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               Screen::kWidth, Screen::kHeight);
  Show(pixels, palette);
}

void Video::ToggleFullscreen() {
  if (!window_) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Present();
}

int Video::refresh_hz() const {
  SDL_DisplayMode mode;
  if (window_ && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

}  // namespace kudlen::window
