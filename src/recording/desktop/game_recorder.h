// `kudlen --record FILE`: the recording (recorded_game.h) written to a file as the window's game
// is played. The moments count on the steady clock from the whole second of the local time at the
// start, which the recording's clock line names.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "files/output_file.h"
#include "keyboard/key_press.h"
#include "recording/recorded_game.h"

namespace kudlen::recording {

// A recording's sink into a file: the start written whole (under a temporary name, then renamed
// into place), each later line appended under the file's own name and flushed at once.
class FileSink : public RecordingSink {
 public:
  FileSink(std::string path, OutputRule rule) : path_(std::move(path)), rule_(std::move(rule)) {}
  bool Append(std::string_view text) override;
  // Flushes the file to disk and closes it; fails with the reason.
  Result<> Close();
  // Why the last line was refused.
  const std::string& why() const { return why_; }

 private:
  const std::string path_;
  const OutputRule rule_;
  std::unique_ptr<OutputFile> file_;
  std::string why_;
};

class GameRecorder {
 public:
  // Starts the recording now, `save` the save file's bytes the game starts from (nullopt: none);
  // fails, with the one-line reason, when the file cannot be written.
  static Result<std::unique_ptr<GameRecorder>> Start(
      const std::string& path, const OutputRule& rule,
      const std::optional<std::vector<uint8_t>>& save);

  // A key pressed now: its codes, or a break (a press of no other kind is not the game's). From
  // any thread. A line that cannot be written is told once on standard error; the recording then
  // holds the game up to the key before it.
  void Key(const KeyPress& press);
  // The game has ended: the end line, and the file flushed to disk. Fails, with the reason, when
  // some line could not be written.
  Result<> Finish();

 private:
  GameRecorder(const std::string& path, const OutputRule& rule,
               std::chrono::steady_clock::time_point start)
      : path_(path), sink_(path, rule), recorder_(sink_), start_(start) {}

  const std::string path_;
  FileSink sink_;
  Recorder recorder_;
  // The whole second the clock names, on the steady clock: every moment counts from it.
  const std::chrono::steady_clock::time_point start_;
  std::once_flag told_;
};

}  // namespace kudlen::recording
