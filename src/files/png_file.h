// Screens as PNG files with the 16 colours of the EGA/VGA palette.
#pragma once

#include <optional>
#include <string>

#include "screen/display_driver.h"
#include "screen/screen.h"

namespace kudlen {

bool WritePng(const std::string& path, const Screen::Pixels& pixels,
              const std::array<Rgb, 16>& palette = kEgaPalette);
// Reads a 640 x 480 PNG back into palette indices; nullopt when it is not one, or holds a colour
// outside the palette.
std::optional<Screen::Pixels> ReadPng(const std::string& path,
                                      const std::array<Rgb, 16>& palette = kEgaPalette);

}  // namespace kudlen
