// The 16 colours of the standard EGA/VGA palette, built into the program for where no display
// driver file has been loaded yet (a screenshot before the graphics start) and for the tests that
// read screenshots back. The build makes them from the driver file's own source,
// assets/egavga_palette.txt, the one place they are written; kudlen-driverc writes both
// EGAVGA.BGI and the definition of kEgaPalette from it.
#pragma once

#include <array>

#include "screen/display_driver.h"

namespace kudlen {

extern const std::array<Rgb, 16> kEgaPalette;

}  // namespace kudlen
