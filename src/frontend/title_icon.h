// The game's icon, made from its title picture: the six letters of KUDLEN in two rows, KUD over
// LEN, on the picture's black, scaled to a square of any size by nearest neighbour.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/screen.h"

namespace kudlen::frontend {

// The icon's pixels, `size` x `size` palette indices row by row, from a screen that shows the
// title picture.
std::vector<uint8_t> TitleIcon(const Screen::Pixels& title, int size);

// The icon drawn afresh from the title picture in the standard palette, as 32-bit ARGB row by
// row: the window's icon.
std::vector<uint32_t> TitleIconArgb(int size);

}  // namespace kudlen::frontend
