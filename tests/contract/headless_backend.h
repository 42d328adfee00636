// The headless backend as the Services contract drives it: keys, closes and the game's drawing on
// its virtual clock. With a wake lateness it stands for a busy host, whose every pause wakes late:
// what a real clock does to the window and the page, here exactly and every time, so that a fault
// of the timeline shows.
#pragma once

#include "contract/services_contract.h"
#include "platform/headless/headless_services.h"

namespace kudlen::contract {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int64_t wake_late_ms = 0) { io_.SetWakeLateness(wake_late_ms); }

  Services& io() override { return io_; }
  void Press(KeyCodes key) override { io_.PressKey({.codes = key}); }
  void PressBreak() override { io_.PressKey({.is_break = true}); }
  void PressLater(KeyCodes key, int ms) override {
    last_press_ = io_.now_ms() + ms;
    io_.PressKey({.codes = key, .at_ms = last_press_});
  }
  double LastPressMs() override { return double(last_press_); }
  void RequestClose() override { io_.RequestClose(); }
  void RequestCloseLater(int ms) override { io_.RequestCloseAt(io_.now_ms() + ms); }
  void Busy(int ms) override { io_.Spend(ms); }
  double NowMs() override { return double(io_.now_ms()); }
  std::vector<SpeakerSwitch> SpeakerLog() override { return io_.tone_log(); }

 private:
  headless::HeadlessServices io_{{}, *headless::ParseClock("2026-03-05 10:00:00")};
  int64_t last_press_ = 0;
};

}  // namespace kudlen::contract
