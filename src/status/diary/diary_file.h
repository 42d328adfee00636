// The diary file on the desktop: a game's line appended to kudlen-diary.csv after the game has
// written or removed its save. Written whole or not at all (the new diary under a temporary name,
// renamed over the old), never over the save or a data file, and never where the player made the
// diary read-only. A damaged diary is kept as it is, with the new line after it.
#pragma once

#include <string>

#include "driver/game.h"
#include "files/output_file.h"

namespace kudlen::status {

// Appends the line of `end` to the diary at `path` under `rule`; "" when it was written, else why
// not. Never throws.
std::string AppendToDiaryFile(const std::string& path, const GameEnd& end, const OutputRule& rule);

}  // namespace kudlen::status
