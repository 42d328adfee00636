// Reading the game's screenshots back in tests.
#pragma once

#include <optional>
#include <string>

#include "screen/screen.h"

namespace kudlen::testing {

// A 640 x 480 PNG back as palette indices of the game's palette. A file that is missing, is not
// such a PNG, or holds a colour outside the palette fails the test with that reason, and gives
// nullopt.
std::optional<Screen::Pixels> ReadPng(const std::string& path);

}  // namespace kudlen::testing
