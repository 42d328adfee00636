// The headless platform of kudlen-replay: no window and no sound device. Pauses advance a virtual
// clock at once, drawing takes no time, keys come from a script, and every speaker call is logged.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock_text.h"
#include "base/result.h"
#include "files/output_file.h"
#include "keyboard/key_names.h"
#include "keyboard/keyboard_buffer.h"
#include "platform/pause_timeline.h"
#include "platform/services.h"
#include "screen/ega_palette.h"
#include "screen/screen.h"
#include "speaker/speaker_log.h"

namespace kudlen::headless {

// The clock's text, as --clock and a recording name it (base/clock_text.h).
using kudlen::kFirstYear;
using kudlen::kLastYear;
using kudlen::LocalNowSeconds;
using kudlen::ParseClock;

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
  // A close when the virtual clock reaches `at_ms` (a pause in progress then ends there).
  void RequestCloseAt(int64_t at_ms) { close_at_ms_ = at_ms; }
  // The game's thread busy for `ms` (drawing, say) outside any pause: the clock moves on.
  void Spend(int64_t ms) { AdvanceTo(now_ms_ + std::max<int64_t>(ms, 0)); }
  // Every pause wakes `ms` late, as a busy machine wakes a sleeping thread (for the contract test;
  // 0, on time, unless set).
  void SetWakeLateness(int64_t ms) { wake_late_ms_ = ms; }
  // Told each time the game waits, before the wait: at a key wait (ms -1) and at a pause (its
  // length), with the screen as the game has drawn it so far. What the player could look at
  // (a test's pictures), or the moment for something from outside (a close, another copy of the
  // game writing the save); it may throw what the wait may (CloseRequested).
  void OnWait(std::function<void(int ms)> hook) { on_wait_ = std::move(hook); }
  static constexpr int kKeyWait = -1;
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
  void WriteText(std::string_view text) override { WriteToStandardOutput(text); }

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
  using Moment = std::chrono::milliseconds;
  void AdvanceTo(int64_t t);  // moves the clock, pressing timed keys and taking shots on the way
  PauseTimeline::Moment Stamp();  // a speaker switch's, now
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
  PauseTimeline timeline_;  // in the virtual clock's milliseconds
  std::optional<int64_t> close_at_ms_;
  int64_t wake_late_ms_ = 0;
  std::function<void(int ms)> on_wait_;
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
