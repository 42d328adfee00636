// A save file brought into the browser by the player ("Load save"): a file is taken only when it
// is what the game writes, so that a wrong file never replaces the pet kept in the browser.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kudlen::web {

// Empty when `bytes` are a save file; otherwise why not, in words for the player.
std::string CheckSaveFile(std::span<const uint8_t> bytes);

}  // namespace kudlen::web
