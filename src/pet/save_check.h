// What a save file is, for every reader of a save file's bytes outside the game's own load (the
// status report, the browser's "Load save"): one rule, in two strengths.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace kudlen {

enum class SaveCheck {
  // As the game's load takes a file: its first 62 bytes are the record and the rest is never
  // read; a shorter file stops the load (run-time error 100).
  kAsLoaded,
  // A file brought in from elsewhere, which is to replace a pet: exactly what the game writes,
  // 62 bytes ending in the date of the pet's last reckoning, a date of the PC's clock (1980 to
  // 2099). A wrong file then never replaces the pet.
  kStrict,
};

// Succeeds when `bytes` are a save file under `check`; otherwise fails with why not, in words for
// the player ("it holds 12 bytes, ...").
Result<> CheckSaveFile(std::span<const uint8_t> bytes, SaveCheck check);

}  // namespace kudlen
