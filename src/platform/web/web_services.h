// The game in a browser tab: the platform services of the web build. The game runs on the page's
// one thread; every wait (a key, a pause) hands control back to the browser through an
// asynchronous sleep, so that the page draws, sounds and takes keys meanwhile. Keys arrive from
// the page between waits and go into the keyboard buffer; the tab going away is a close.
//
// Pictures: the screen is put on the canvas at every wait, when it has changed.
// Pauses: deadlines on the pauses' timeline (platform/pause_timeline.h), so the browser's late
// wakeups do not add up; the speaker's switches are placed on that timeline and played on the
// audio clock.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/keyboard_buffer.h"
#include "platform/pause_timeline.h"
#include "platform/services.h"
#include "platform/web/keymap.h"
#include "screen/screen.h"
#include "speaker/speaker_log.h"

namespace kudlen::web {

class WebServices final : public Services {
 public:
  explicit WebServices(bool keep_speaker_log);

  // From the page, while the game sleeps. A key press; true when it gave codes or a break (the
  // page then keeps it from the browser).
  bool Key(const DomKey& key);
  // How many keys wait in the keyboard buffer, pressed while the game draws.
  size_t KeysWaiting() const { return keys_.waiting(); }
  // The tab is going away: the game leaves at its current wait as it does on a closed window.
  void RequestClose() { keys_.RequestClose(); }
  // Puts the screen on the canvas now, when it has changed since it was last put there: at the
  // game's end, so that a stop leaves the picture as the game had drawn it, as the PC's screen did.
  void Show();
  // Every speaker switch so far, as the speaker log has them, when asked to keep it.
  const std::vector<SpeakerSwitch>& speaker_log() const { return log_; }

  bool OpenDisplay(const Screen& screen, const DisplayDriver& driver) override;
  std::string DisplayError() const override;
  void CloseDisplay() override;
  uint8_t WaitKey() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void PauseMs(int ms) override;
  Date ReadDate() override;
  ClockTime ReadClock() override;
  std::optional<std::string> EnvValue(std::string_view name) override;
  void WriteText(std::string_view text) override { WriteToStandardOutput(text); }

 private:
  void Switch(int hertz);

  const double start_ms_;
  const bool keep_log_;
  KeyboardBuffer keys_;
  const Screen* screen_ = nullptr;
  bool display_open_ = false;
  std::array<Rgb, 16> palette_{};
  std::vector<uint8_t> rgba_;
  uint64_t shown_ = ~uint64_t(0);   // the screen generation on the canvas
  std::vector<uint8_t> on_canvas_;  // the picture on the canvas, a colour number a pixel
  PauseTimeline timeline_;          // in milliseconds of the page's clock
  std::vector<SpeakerSwitch> log_;
};

}  // namespace kudlen::web
