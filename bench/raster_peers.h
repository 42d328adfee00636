// The game's drawing calls replayed on our screen and on two other rasterisers, cairo and pixman,
// for the benchmarks. The peers draw the same shapes at the same places with the checker fill and
// the outlines; their pixels are close to ours, not equal (they have rules of their own).
//
// They are given the same prepared data as ours: our screen fills a span by copying from a
// screen-wide row of the checker made ahead, so each peer fills from a repeating image of two
// screen-wide rows of it (kTileWidth x 2), never from a 2 x 2 tile that it would have to repeat
// pixel by pixel.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <array>
#include <vector>

#include "screen/screen.h"

namespace kudlen::bench {

// The width of the peers' checker image: a screen row.
inline constexpr int kTileWidth = Screen::kWidth;

// The call made on `s` with the state it was made with.
void ReplayCall(Screen& s, const DrawCall& c);

// A8 image surface, no antialiasing, operator SOURCE; palette index c as alpha value c.
class CairoScreen {
 public:
  CairoScreen();
  ~CairoScreen();
  void Draw(const std::vector<DrawCall>& calls);
  const uint8_t* pixels() const;

 private:
  void DrawOne(const DrawCall& c);
  void Checker(int fill);
  void Solid(int color);
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::array<cairo_pattern_t*, 16> checker_{};
  std::array<cairo_surface_t*, 16> checker_surface_{};
};

// An a8 image; bars composited from the repeating checker image, every other shape given to
// pixman as the boxes of its rows (a clip region for the checker, filled boxes for outlines,
// lines and text), the way a program without a rasteriser of its own draws with pixman.
class PixmanScreen {
 public:
  PixmanScreen();
  ~PixmanScreen();
  void Draw(const std::vector<DrawCall>& calls);
  const uint8_t* pixels() const { return bits_.data(); }

 private:
  void DrawOne(const DrawCall& c);
  void CheckerBoxes(int fill, const std::vector<pixman_box32_t>& boxes);
  void SolidBoxes(int color, std::vector<pixman_box32_t>& boxes);
  std::vector<uint8_t> bits_;
  pixman_image_t* image_;
  std::array<pixman_image_t*, 16> checker_{};
  std::array<std::vector<uint8_t>, 16> checker_bits_{};
  std::vector<pixman_box32_t> fill_boxes_, line_boxes_;
};

}  // namespace kudlen::bench
