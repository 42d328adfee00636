// Reading a recording back (recording/recorded_game.h tells its lines): for kudlen-replay --play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "recording/recorded_game.h"

namespace kudlen::recording {

struct RecordedGame {
  std::string clock;  // "YYYY-MM-DD HH:MM:SS", kudlen-replay's --clock
  std::string keys;   // kudlen-replay's --keys, every key with its @MS
  int key_count = 0;
  // The save file the game started from, as it was: nullopt when there was none. Recordings of
  // the first version (one line of options) do not say: then `save_known` is false.
  bool save_known = false;
  std::optional<std::vector<uint8_t>> save;
  // The recording ends before its `end` line (a kill, a full disk): it is played up to its last
  // whole line.
  bool cut = false;
};

// Reads a recording. Whole lines are read; a last line without its line break is the cut part of
// a line and is dropped (and the game marked `cut`). Also reads the first version's one line
// (--clock "..." --keys "..."). Fails, with the reason (naming the line), for anything else.
Result<RecordedGame> ParseRecordedGame(std::string_view text);

}  // namespace kudlen::recording
