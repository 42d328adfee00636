// Screens as PNG files, in the 16 colours of a palette (the loaded display driver's).
#pragma once

#include <array>
#include <string>

#include "screen/display_driver.h"
#include "screen/screen.h"

namespace kudlen {

// False when the file cannot be written whole.
bool WritePng(const std::string& path, const Screen::Pixels& pixels,
              const std::array<Rgb, 16>& palette);

}  // namespace kudlen
