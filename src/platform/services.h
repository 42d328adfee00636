// The services the game takes from its platform besides drawing: keys, speaker, pauses, clock,
// environment, and the display that shows the screen. One implementation per platform
// (headless for kudlen-replay, the SDL2 window for kudlen); the game never asks which one runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "screen/display_driver.h"

namespace kudlen {

class Screen;

class Services {
 public:
  virtual ~Services() = default;

  // Shows `screen` with the driver's palette; false when there is no usable display.
  virtual bool OpenDisplay(const Screen& screen, const DisplayDriver& driver) = 0;
  // Back to the text screen.
  virtual void CloseDisplay() = 0;

  // Blocks until a key is available and gives one code: a character code, or for a key without
  // one 0 and then its key code at the next call. A Ctrl+Break ends the program here (exit 255).
  virtual uint8_t WaitKey() = 0;
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  virtual void PauseMs(int ms) = 0;
  virtual Date ReadDate() = 0;
  virtual ClockTime ReadClock() = 0;
  // The value of an environment variable; names match without regard to letter case.
  virtual std::optional<std::string> EnvValue(std::string_view name) = 0;
};

// A tone of `hertz` for `ms` milliseconds: on, pause, off.
inline void Tone(Services& io, int hertz, int ms) {
  io.ToneOn(hertz);
  io.PauseMs(ms);
  io.ToneOff();
}

// The platform as the game sees it: the screen to draw on and the services to wait and sound with.
struct Platform {
  Screen& screen;
  Services& io;
};

}  // namespace kudlen
