// A recorded game, for a bug report: the local date and time at the start, the save file the game
// started from (or that there was none), and every key with its moment in milliseconds since
// then, one line each, as docs/file-formats.md describes:
//
//   kudlen recording 2
//   clock 2026-03-05 08:15:00
//   save none
//   key 1200 space
//   key 2500 right
//   end
//
// The file is written as the game is played, one whole line at a time, so that whatever ends the
// game (a kill, a full disk) leaves every line before it whole; `end` is written when the game
// has ended. `kudlen --record FILE` writes it (and the browser page, through the same Recorder);
// `kudlen-replay --play FILE` sets its folder up with the save and plays the same game again.
//
// This part is only the writing of the format: it writes through a sink and reads no clock and no
// file, so that every front end (the window, the browser page compiled to WebAssembly) uses it as
// it is. The desktop's file sink and the reading back are in recording/desktop/.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kudlen::recording {

// The first line of every recording this version writes.
inline constexpr std::string_view kRecordingVersionLine = "kudlen recording 2";
// The digits of the save's bytes on its line, two to a byte, the high half first.
inline constexpr std::string_view kSaveDigits = "0123456789abcdef";

// The lines of a recording, each with its line break.
std::string FormatRecordingStart(const std::string& clock,
                                 const std::optional<std::vector<uint8_t>>& save);
std::string FormatKeyLine(int64_t ms, uint8_t code, uint8_t second, bool is_break);
std::string FormatRecordingEnd();

// Where a Recorder's lines go: a file on the desktop, the page's download in a browser.
class RecordingSink {
 public:
  virtual ~RecordingSink() = default;
  // Takes `text`, one or more whole lines, at once and whole; false when it cannot.
  virtual bool Append(std::string_view text) = 0;
};

// Writes one recording into a sink: its start, then each key as it is pressed, then its end.
// Thread-safe: keys may come from several threads. Once the sink has refused a line nothing more
// is written, so that the recording never skips a key.
class Recorder {
 public:
  explicit Recorder(RecordingSink& sink) : sink_(sink) {}

  // The start: the clock the moments count from and the save the game starts from.
  bool Start(const std::string& clock, const std::optional<std::vector<uint8_t>>& save);
  // A key pressed `ms` milliseconds after the clock's second: its codes (a character code, or 0
  // and the second code), or a break.
  bool Key(int64_t ms, uint8_t code, uint8_t second, bool is_break);
  // The game has ended.
  bool End();
  bool failed() const;

 private:
  bool Write(const std::function<std::string()>& text);

  RecordingSink& sink_;
  mutable std::mutex mutex_;
  bool failed_ = false;
  bool ended_ = false;
};

}  // namespace kudlen::recording
