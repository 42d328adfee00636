// Reading a recording back (recording/recorded_game.h tells its lines): for kudlen-replay --play.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "keyboard/key_names.h"
#include "recording/recorded_game.h"

namespace kudlen::recording {

class RecordingFile;

struct RecordedGame {
  std::string clock;  // "YYYY-MM-DD HH:MM:SS", kudlen-replay's --clock
  std::string keys;   // kudlen-replay's --keys, every key with its @MS (not kept when `file` is)
  // The file it was read from, whose keys are read again as the game is played (ReadRecording,
  // RecordedKeys): a long recording is never held whole.
  std::shared_ptr<RecordingFile> file;
  int key_count = 0;
  // The save file the game started from, as it was: nullopt when there was none. Recordings of
  // the first version (one line of options) do not say: then `save_known` is false.
  bool save_known = false;
  std::optional<std::vector<uint8_t>> save;
  // The recording ends before its `end` line (a kill, a full disk): it is played up to its last
  // whole line.
  bool cut = false;
};

// This version's lines, one at a time, in order: the same checks as ParseRecordedGame, for a
// recording read in pieces.
class RecordingParser {
 public:
  // `keys`, when given, takes every key as --keys has it.
  explicit RecordingParser(std::string* keys = nullptr) : keys_(keys) {}
  // One whole line, without its break; fails naming it. A key's line gives its key in `key`.
  Result<> Take(std::string_view line, std::optional<ScriptedKey>& key);
  // After the last whole line (`cut`: a part of a line followed it): the game, or why it is none.
  Result<RecordedGame> Finish(bool cut);

 private:
  std::string* keys_;
  RecordedGame game_;
  int number_ = 0;
  bool clock_ = false, save_ = false, ended_ = false;
  int64_t last_ms_ = 0;
};

// Reads a recording. Whole lines are read; a last line without its line break is the cut part of
// a line and is dropped (and the game marked `cut`). Also reads the first version's one line
// (--clock "..." --keys "..."). Fails, with the reason (naming the line), for anything else.
Result<RecordedGame> ParseRecordedGame(std::string_view text);

}  // namespace kudlen::recording
