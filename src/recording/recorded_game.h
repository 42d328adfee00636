// A recorded game, for a bug report: the local date and time at the start and every key with its
// moment in milliseconds since then, written as kudlen-replay's own options, one line:
//
//   --clock "2026-03-05 08:15:00" --keys "x@1200,right@2500,enter@4100,esc@30000"
//
// `kudlen --record FILE` writes it while the game is played; `kudlen-replay --play FILE` plays the
// same game again, headless, with the same pictures, tones and save file.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kudlen::recording {

struct RecordedGame {
  std::string clock;  // "YYYY-MM-DD HH:MM:SS", kudlen-replay's --clock
  std::string keys;   // kudlen-replay's --keys, every key with its @MS
};

std::string FormatRecordedGame(const RecordedGame& game);
// Reads what FormatRecordedGame wrote (spaces and a line break around it are allowed); fails,
// with the reason, for anything else.
Result<RecordedGame> ParseRecordedGame(std::string_view text);

// Writes the recording while the game is played: the file is written whole again after every key,
// so that it holds the game up to its last key however the program ends.
class GameRecorder {
 public:
  // Starts the recording now; fails, with the reason, when the file cannot be written.
  static Result<std::unique_ptr<GameRecorder>> Start(const std::string& path);

  // A key pressed now: its codes (a character code, or 0 and the second code), or a break. From
  // any thread.
  void Key(uint8_t code, uint8_t second, bool is_break);

 private:
  GameRecorder(std::string path, RecordedGame game, std::chrono::steady_clock::time_point start);
  bool Write();

  const std::string path_;
  std::mutex mutex_;
  RecordedGame game_;
  // The whole second the clock names, on the steady clock: every moment counts from it.
  const std::chrono::steady_clock::time_point start_;
  bool failed_ = false;  // a write failed after the start, and was reported
};

}  // namespace kudlen::recording
