// The headless platform of kudlen-replay: no window and no sound device. Pauses advance a virtual
// clock at once, drawing takes no time, keys come from a script, and every speaker call is logged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "files/output_file.h"
#include "keyboard/key_names.h"
#include "keyboard/keyboard_buffer.h"
#include "platform/services.h"
#include "screen/ega_palette.h"
#include "screen/screen.h"
#include "speaker/speaker_log.h"

namespace kudlen::headless {

// The years a --clock may name.
constexpr int kFirstYear = 1000, kLastYear = 9999;
// Seconds since 1970 of a local time read as if it were UTC, so that adding seconds never meets
// a clock change. Parses exactly "YYYY-MM-DD HH:MM:SS" (four-digit year from kFirstYear, a real
// day of the month, hours 00 to 23, minutes and seconds 00 to 59); nullopt for any other text.
std::optional<int64_t> ParseClock(const std::string& text);
int64_t LocalNowSeconds();

// Where a run's keys come from, one at a time and in order, each only when the game comes to it:
// a list given whole, or a long recording read as it is played.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key; nullopt once there is none left.
  virtual std::optional<ScriptedKey> Next() = 0;
};

class HeadlessServices : public Services {
 public:
  // The exit code when the program waits for a key and the script has none left.
  static constexpr int kKeysUsedUp = 3;

  // `keys` are pressed as the script says; the clock starts at `start_seconds` (see ParseClock).
  HeadlessServices(std::vector<ScriptedKey> keys, int64_t start_seconds);
  // The same, the keys taken from `keys` (which outlives the services) as the game comes to
  // them: a run holds only the next.
  HeadlessServices(KeySource& keys, int64_t start_seconds);

  // Shots go into `dir`, each written whole under the rule for outputs.
  void SetShotsDirectory(std::string dir, OutputRule rule) {
    shots_dir_ = std::move(dir);
    shot_rule_ = std::move(rule);
  }
  void SetShotMoments(std::vector<int64_t> moments);
  // Writes the pictures of the shot moments not reached by the end of the run (CloseDisplay does
  // so itself, from the screen it leaves).
  void FinishShots();
  // From the front end, between the game's calls: a key pressed now, or with its at_ms when the
  // virtual clock reaches it (before the script's keys still to come); and a close, as a window's
  // close button would ask (the next pause or key wait throws CloseRequested).
  void PressKey(const ScriptedKey& key);
  void RequestClose() { keys_.RequestClose(); }
  // The virtual clock: milliseconds since the start.
  int64_t now_ms() const { return now_ms_; }

  bool OpenDisplay(const Screen& screen, const DisplayDriver& driver) override;
  void CloseDisplay() override;
  uint8_t WaitKey() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void PauseMs(int ms) override;
  Date ReadDate() override;
  ClockTime ReadClock() override;
  std::optional<std::string> EnvValue(std::string_view name) override;

  // The first shot that could not be written, with why ("cannot write FILE: why"), or empty.
  const std::string& failed_shot() const { return failed_shot_; }
  // Every speaker switch is kept in memory for tone_log() unless StreamToneLog says otherwise:
  // written to `out` as it happens (the log of kudlen-replay --speaker-log), or with nullptr
  // dropped.
  void StreamToneLog(std::FILE* out) {
    keep_tone_log_ = false;
    tone_out_ = out;
  }
  // False once a write of the streamed log failed.
  bool tone_log_written() const { return tone_log_written_; }
  const std::vector<SpeakerSwitch>& tone_log() const { return tone_log_; }
  const std::array<Rgb, 16>& palette() const { return palette_; }

 private:
  void AdvanceTo(int64_t t);  // moves the clock, pressing timed keys and taking shots on the way
  void Press(const ScriptedKey& key);
  void TakeShot(const std::string& name);

  const Screen* screen_ = nullptr;  // from OpenDisplay until CloseDisplay
  // The script's next key, or nullptr when it has none left; taken from the source when needed.
  const ScriptedKey* NextKey();
  void TakeNextKey() { ahead_.pop_front(); }

  std::unique_ptr<KeySource> owned_script_;  // a list given whole
  KeySource* script_;
  std::deque<ScriptedKey> ahead_;  // keys before the source's next: its next, and timed keys given
  KeyboardBuffer keys_;
  int64_t start_seconds_;
  int64_t now_ms_ = 0;
  void LogSwitch(const SpeakerSwitch& s);

  std::vector<SpeakerSwitch> tone_log_;
  bool keep_tone_log_ = true;
  std::FILE* tone_out_ = nullptr;
  bool tone_log_written_ = true;
  std::string shots_dir_;
  OutputRule shot_rule_;
  std::string failed_shot_;
  std::vector<int64_t> shot_moments_;  // sorted
  size_t next_moment_ = 0;
  int wait_count_ = 0;
  std::array<Rgb, 16> palette_ = kEgaPalette;  // until the graphics start hands the driver's
};

}  // namespace kudlen::headless
