#include "recording/recorded_game.h"

#include "keyboard/key_names.h"

namespace kudlen::recording {
std::string FormatRecordingStart(const std::string& clock,
                                 const std::optional<std::vector<uint8_t>>& save) {
  std::string text = std::string(kRecordingVersionLine) + "\nclock " + clock + "\nsave ";
  if (!save) return text + "none\n";
  for (uint8_t b : *save) {
    text += kSaveDigits[b >> 4];
    text += kSaveDigits[b & 15];
  }
  return text + "\n";
}

std::string FormatKeyLine(int64_t ms, uint8_t code, uint8_t second, bool is_break) {
  return "key " + std::to_string(ms) + " " + KeyName({{code, second}, is_break, {}}) + "\n";
}

std::string FormatRecordingEnd() { return "end\n"; }

bool Recorder::Write(const std::function<std::string()>& text) {
  // Keys come from the window's thread and a break from the signals' thread: the line made and
  // handed on under the one lock, so that the lines go in the order of their moments.
  std::lock_guard lock(mutex_);
  if (failed_ || ended_) return false;
  if (!sink_.Append(text())) failed_ = true;
  return !failed_;
}

bool Recorder::Start(const std::string& clock, const std::optional<std::vector<uint8_t>>& save) {
  return Write([&] { return FormatRecordingStart(clock, save); });
}

bool Recorder::Key(int64_t ms, uint8_t code, uint8_t second, bool is_break) {
  return Write([&] { return FormatKeyLine(ms, code, second, is_break); });
}

bool Recorder::End() {
  const bool written = Write(FormatRecordingEnd);
  std::lock_guard lock(mutex_);
  ended_ = true;
  return written;
}

bool Recorder::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace kudlen::recording
