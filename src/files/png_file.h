// Pictures of palette indices as PNG files, in the 16 colours of a palette (the loaded display
// driver's): the screenshots and the icons. The one PNG writer of the program.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "screen/display_driver.h"
#include "screen/screen.h"

namespace kudlen {

// `width` x `height` palette indices (below 16), row by row. False when the file cannot be
// written whole.
bool WritePng(const std::string& path, std::span<const uint8_t> pixels, int width, int height,
              const std::array<Rgb, 16>& palette);

// A whole screen.
inline bool WritePng(const std::string& path, const Screen::Pixels& pixels,
                     const std::array<Rgb, 16>& palette) {
  return WritePng(path, pixels, Screen::kWidth, Screen::kHeight, palette);
}

}  // namespace kudlen
