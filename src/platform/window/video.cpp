#include "platform/window/video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kudlen::window {
namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;

// The picture's place in a `w` x `h` framebuffer, centred, at the size FitPicture gives it.
struct Placement {
  PictureFit fit;
  int left, top;
};

Placement Place(int w, int h) {
  const PictureFit fit = FitPicture(w, h);
  return {fit, std::max(0, (w - fit.width) / 2), std::max(0, (h - fit.height) / 2)};
}

// On a display of 1 or 3 bytes a pixel, where nothing is blended: the largest whole factor that
// fits, sharp.
Placement PlaceSharp(int w, int h) {
  const int scale = PictureScale(w, h);
  const PictureFit fit{scale, kW * scale, kH * scale};
  return {fit, std::max(0, (w - fit.width) / 2), std::max(0, (h - fit.height) / 2)};
}

// The game's pixels `rect` cut to those a sharp picture of `place` shows whole in `w` x `h`.
void CutToShown(const Placement& place, int w, int h, PictureRect* rect) {
  const int scale = place.fit.factor;
  rect->x1 = std::min(rect->x1, (w - place.left) / scale);
  rect->y1 = std::min(rect->y1, (h - place.top) / scale);
}

}  // namespace

Video::Video() : drawn_(std::make_unique<Screen::Pixels>()) {}

Video::~Video() { Close(); }

Result<> Video::Open(const VideoOptions& options) {
  options_ = options;
  shown_ = has_picture_ = false;
  format_ = 0;
  Area usable{0, 0, kW, kH};
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0)
    usable = {bounds.x, bounds.y, bounds.w, bounds.h};
  // The frame is only known once the window is shown; the first guess goes without it.
  const WindowFit fit = FitWindow(usable, {}, options.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!options.gpu) {
    // The window's framebuffer as itself, not as a texture of a GL renderer (SDL's default on
    // X11), which would load the whole GL stack. The player's environment still decides first.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  window_ = SDL_CreateWindow("Kudlen", fit.x, fit.y, fit.w, fit.h, flags);
  if (window_ && options.gpu) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Presenting must never wait for the display: the game's pauses are timed on their own.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_) MakeTexture();
  }
  if (window_ && !options.gpu && !options.sdl_framebuffer) image_.Open(window_);
  const bool ok = options.gpu ? texture_ != nullptr
                              : window_ && (image_.is_open() || SDL_GetWindowSurface(window_));
  if (!ok) {
    Failure why{SDL_GetError()};
    Close();
    return why;
  }
  SDL_SetWindowMinimumSize(window_, kW, kH);
  SetWindowIcon(window_, options.icon);
  return {};
}

void Video::Close() {
  image_.Close();
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  enlarged_ = nullptr;
  enlarged_factor_ = 0;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  pointer_hides_at_.reset();
}

// Once shown, the window's frame is known: the window is fitted again with it, when it is to be
// in a window at all.
void Video::ShowWindow() {
  SDL_ShowWindow(window_);
  shown_ = true;
  Area usable{0, 0, kW, kH};
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0)
    usable = {bounds.x, bounds.y, bounds.w, bounds.h};
  Frame frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
    frame = {};
  const WindowFit fit = FitWindow(usable, frame, options_.scale);
  if (fit.asked_too_large) {
    std::fprintf(stderr,
                 "kudlen: --scale %d does not fit the %d x %d free on the screen with the window's "
                 "frame; playing at --scale %d\n",
                 options_.scale, usable.w, usable.h, fit.scale);
  }
  if (!options_.fullscreen) {
    int w, h, x, y;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    if (w != fit.w || h != fit.h) SDL_SetWindowSize(window_, fit.w, fit.h);
    if (x != fit.x || y != fit.y) SDL_SetWindowPosition(window_, fit.x, fit.y);
  }
  SetPointerShown(!options_.fullscreen);
  if (!options_.fullscreen) pointer_hides_at_ = Now() + kPointerIdle;
}

void Video::Show(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette,
                 Screen::Rows band) {
  if (!window_) return;
  const bool new_palette = std::memcmp(palette.data(), palette_.data(), sizeof palette_) != 0;
  const bool whole = !has_picture_ || new_palette;
  const PictureRect changed = whole ? PictureRect{0, 0, kW, kH}
                                    : ChangedPart(drawn_->data(), pixels.data(), band.y0, band.y1);
  if (changed.empty()) return;
  // Only the changed rows are copied: the others are the same.
  std::memcpy(drawn_->data() + size_t(changed.y0) * kW, pixels.data() + size_t(changed.y0) * kW,
              size_t(changed.y1 - changed.y0) * kW);
  if (new_palette) {
    palette_ = palette;
    format_ = 0;  // the colours are mapped again
  }
  has_picture_ = true;
  if (!shown_) ShowWindow();
  Draw(changed, whole);
}

void Video::Repaint() {
  if (window_ && has_picture_ && shown_) Draw({0, 0, kW, kH}, true);
}

void Video::MakeTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  enlarged_ = nullptr;
  enlarged_factor_ = 0;
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
  if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
}

void Video::RenewTexture() {
  if (!renderer_) return;
  MakeTexture();
  Repaint();
}

void Video::Draw(PictureRect rect, bool whole) {
  if (renderer_) {
    if (texture_) DrawToRenderer(rect);
  } else if (image_.is_open()) {
    DrawToImage(rect, whole);
  } else {
    DrawToSurface(rect, whole);
  }
  ++presents_;
}

void Video::WindowSize(bool ask, int* w, int* h) {
  if (ask || shown_w_ <= 0) {
    SDL_GetWindowSize(window_, &shown_w_, &shown_h_);
    // On X11 the server's size of the window: without a window manager, a switch to full screen
    // leaves the window as it was, while SDL takes it for the screen's size (and keeps that when
    // switched back), so that a picture centred by SDL's size would be cut off.
    int real_w, real_h;
    if (X11WindowSize(window_, &real_w, &real_h) && real_w > 0 && real_h > 0) {
      shown_w_ = real_w;
      shown_h_ = real_h;
    }
  }
  *w = shown_w_;
  *h = shown_h_;
}

void Video::DrawToSurface(PictureRect rect, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const int bytes = surface->format->BytesPerPixel;
  if (surface->format->format != format_) {
    format_ = surface->format->format;
    for (int i = 0; i < 16; ++i)
      colours_[i] = SDL_MapRGB(surface->format, palette_[i].r, palette_[i].g, palette_[i].b);
    whole = true;
  }
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    rect = {0, 0, kW, kH};
  }
  int w, h;
  WindowSize(whole, &w, &h);
  w = std::min(w, surface->w);
  h = std::min(h, surface->h);
  const Placement place = bytes == 4 || bytes == 2 ? Place(w, h) : PlaceSharp(w, h);
  const int scale = place.fit.factor, left = place.left, top = place.top;
  if (place.fit.smoothed()) {
    if (whole || smooth_format_ != format_) {
      const SDL_PixelFormat* f = surface->format;
      smooth_.Prepare(place.fit, palette_, {f->Rmask, f->Gmask, f->Bmask, bytes});
      smooth_format_ = format_;
    }
    const PictureRect area = smooth_.Reach(rect);
    if (area.empty()) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    smooth_.Draw(drawn_->data(), area,
                 static_cast<uint8_t*>(surface->pixels) + size_t(top) * surface->pitch +
                     size_t(left) * bytes,
                 surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect updated{left + area.x0, top + area.y0, area.x1 - area.x0, area.y1 - area.y0};
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_UpdateWindowSurfaceRects(window_, &updated, 1);
    }
    return;
  }
  CutToShown(place, w, h, &rect);
  if (rect.empty()) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  uint8_t* origin =
      static_cast<uint8_t*>(surface->pixels) + size_t(top) * surface->pitch + size_t(left) * bytes;
  if (bytes == 4 || bytes == 2) {
    ScalePicture(drawn_->data(), colours_.data(), rect, scale, origin, surface->pitch, bytes);
  } else {
    // Displays of 8 or 24 bits a pixel: through SDL's own fill, a square at a time.
    for (int y = rect.y0; y < rect.y1; ++y)
      for (int x = rect.x0; x < rect.x1; ++x) {
        SDL_Rect cell{left + x * scale, top + y * scale, scale, scale};
        SDL_FillRect(surface, &cell, colours_[(*drawn_)[y * kW + x] & 15]);
      }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect area{left + rect.x0 * scale, top + rect.y0 * scale, (rect.x1 - rect.x0) * scale,
                        (rect.y1 - rect.y0) * scale};
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
  }
}

void Video::DrawToImage(PictureRect rect, bool whole) {
  int w, h;
  WindowSize(whole, &w, &h);
  if (w <= 0 || h <= 0) return;
  bool renewed;
  if (!image_.Fit(w, h, &renewed)) {
    // No shared memory for the new size: SDL's framebuffer from now on.
    image_.Close();
    format_ = 0;
    DrawToSurface(rect, true);
    return;
  }
  if (format_ != kImageFormat) {
    format_ = kImageFormat;
    for (int i = 0; i < 16; ++i) colours_[i] = image_.Map(palette_[i]);
    whole = true;
  }
  whole = whole || renewed;
  // The image drawn into lacks what the present before drew into the other one: that too.
  const bool asked_whole = whole;
  const PictureRect asked = rect;
  whole = whole || other_drew_whole_;
  if (whole) {
    rect = {0, 0, kW, kH};
  } else if (!other_drew_.empty()) {
    rect = {std::min(rect.x0, other_drew_.x0), std::min(rect.y0, other_drew_.y0),
            std::max(rect.x1, other_drew_.x1), std::max(rect.y1, other_drew_.y1)};
  }
  // Once this present draws: what the other image will lack.
  auto drawing = [&] {
    other_drew_whole_ = asked_whole;
    other_drew_ = asked;
  };
  const Placement place = Place(w, h);
  const int scale = place.fit.factor, left = place.left, top = place.top;
  if (!place.fit.smoothed()) CutToShown(place, w, h, &rect);
  if (rect.empty()) return;
  uint8_t* pixels = image_.pixels();
  const int pitch = image_.pitch();
  if (whole) {
    // Black around the picture: the rows above and below it, and its rows' both sides.
    const int right = left + std::min(place.fit.width, w - left);
    const int bottom = top + std::min(place.fit.height, h - top);
    std::memset(pixels, 0, size_t(top) * pitch);
    std::memset(pixels + size_t(bottom) * pitch, 0, size_t(h - bottom) * pitch);
    for (int y = top; y < bottom; ++y) {
      uint8_t* row = pixels + size_t(y) * pitch;
      std::memset(row, 0, size_t(left) * 4);
      std::memset(row + size_t(right) * 4, 0, size_t(w - right) * 4);
    }
  }
  // In bands of a megabyte and a quarter: the server copies one band into the window while the
  // next is converted, and the present does not wait for the last copy (the next one draws into
  // the other image). At 1x the whole picture is one band, one request: where the X server runs
  // on the game's own core, a second band only made it switch between the two once more.
  constexpr int kBandBytes = 5 << 18;
  if (place.fit.smoothed()) {
    if (whole || smooth_format_ != format_) {
      smooth_.Prepare(
          place.fit, palette_,
          {image_.Map({255, 0, 0}), image_.Map({0, 255, 0}), image_.Map({0, 0, 255}), 4});
      smooth_format_ = format_;
    }
    const PictureRect area = smooth_.Reach(rect);
    if (area.empty()) return;
    drawing();
    const int band_rows = std::max(1, kBandBytes / ((area.x1 - area.x0) * 4));
    uint8_t* corner = pixels + size_t(top) * pitch + size_t(left) * 4;
    for (int y0 = area.y0; y0 < area.y1; y0 += band_rows) {
      const PictureRect band{area.x0, y0, area.x1, std::min(y0 + band_rows, area.y1)};
      smooth_.Draw(drawn_->data(), band, corner, pitch);
      if (whole) {
        const int from = band.y0 == 0 ? 0 : top + band.y0;
        const int to = band.y1 == area.y1 ? h : top + band.y1;
        image_.Put(0, from, w, to - from);
      } else {
        image_.Put(left + band.x0, top + band.y0, band.x1 - band.x0, band.y1 - band.y0);
      }
    }
    image_.Flip();
    return;
  }
  drawing();
  const int band_rows = std::max(1, kBandBytes / ((rect.x1 - rect.x0) * scale * scale * 4));
  uint8_t* origin = pixels + size_t(top) * pitch + size_t(left) * 4;
  for (int y0 = rect.y0; y0 < rect.y1; y0 += band_rows) {
    const PictureRect band{rect.x0, y0, rect.x1, std::min(y0 + band_rows, rect.y1)};
    ScalePicture(drawn_->data(), colours_.data(), band, scale, origin, pitch, 4);
    if (whole) {
      // Whole rows, the black above the picture with the first band, below it with the last.
      const int from = band.y0 == 0 ? 0 : top + band.y0 * scale;
      const int to = band.y1 == rect.y1 ? h : top + band.y1 * scale;
      image_.Put(0, from, w, to - from);
    } else {
      image_.Put(left + band.x0 * scale, top + band.y0 * scale, (band.x1 - band.x0) * scale,
                 (band.y1 - band.y0) * scale);
    }
  }
  image_.Flip();
}

void Video::DrawToRenderer(PictureRect rect) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] =
        0xff000000u | uint32_t(palette_[i].r) << 16 | uint32_t(palette_[i].g) << 8 | palette_[i].b;
  const SDL_Rect area{rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0};
  void* target;
  int pitch;
  if (SDL_LockTexture(texture_, &area, &target, &pitch) != 0) return;
  for (int y = rect.y0; y < rect.y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + (y - rect.y0) * pitch);
    const uint8_t* from = drawn_->data() + y * kW;
    for (int x = rect.x0; x < rect.x1; ++x) *row++ = colours[from[x] & 15];
  }
  SDL_UnlockTexture(texture_);
  int w, h;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  PictureFit fit = FitPicture(w, h);
  if (fit.smoothed() && enlarged_factor_ != fit.factor) {
    // The picture enlarged by the whole factor on the card, then drawn smoothed (linear) down.
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_RenderTargetSupported(renderer_)
                    ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, kW * fit.factor, kH * fit.factor)
                    : nullptr;
    if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    enlarged_factor_ = fit.factor;
  }
  if (fit.smoothed() && !enlarged_) {
    // No drawing into textures: the largest whole factor, sharp.
    const int scale = PictureScale(w, h);
    fit = {scale, kW * scale, kH * scale};
  }
  const SDL_Rect place{std::max(0, (w - fit.width) / 2), std::max(0, (h - fit.height) / 2),
                       fit.width, fit.height};
  SDL_Texture* shown = texture_;
  if (fit.smoothed()) {
    SDL_SetRenderTarget(renderer_, enlarged_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = enlarged_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &place);
  SDL_RenderPresent(renderer_);
}

void Video::ToggleFullscreen() {
  if (!window_) return;
  options_.fullscreen = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_SetWindowFullscreen(window_, options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (options_.fullscreen) {
    SetPointerShown(false);
  } else {
    PointerMoved();
  }
  Repaint();
}

bool Video::SetTitle(const std::string& title) {
  if (!window_) return false;
  SDL_SetWindowTitle(window_, title.c_str());
  return true;
}

void Video::SetPointerShown(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  if (!shown) pointer_hides_at_.reset();
}

void Video::PointerMoved() {
  if (!window_ || options_.fullscreen) return;
  if (!pointer_hides_at_) SetPointerShown(true);
  pointer_hides_at_ = Now() + kPointerIdle;
}

void Video::HideIdlePointer() {
  if (pointer_hides_at_ && Now() >= *pointer_hides_at_) SetPointerShown(false);
}

int Video::refresh_hz() const {
  SDL_DisplayMode mode;
  if (window_ && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

}  // namespace kudlen::window
