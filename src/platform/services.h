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

// What every implementation promises, and what the game relies on:
// - Only WaitKey and PauseMs wait on the player or the clock, and only they end the run from
//   outside the game. They may throw CloseRequested (the player closed the window, or the system
//   asked the program to stop) and WaitKey also ProgramEnd (a break, or a front end's own end of
//   the run, such as a replay whose keys ran out). The game catches both in RunGame; nothing
//   else here throws.
// - A pause never shortens: a run of pauses ends no sooner than its start plus their lengths
//   (see PauseMs). A pause may end late, never early, so the game's timeline of pictures and
//   tones is never cut short.
// - A wait never polls: WaitKey sleeps until a key or an end arrives, and PauseMs until its end
//   or a close; neither wakes the machine for nothing, nor reads keys the game did not ask for.
// - Keys pressed while the game draws, sounds or pauses stay queued in the one KeyboardBuffer
//   (keyboard/keyboard_buffer.h) until a WaitKey takes them, one code a call.
class Services {
 public:
  virtual ~Services() = default;

  // Shows `screen` with the driver's palette from now on; false when there is no usable display
  // (the graphics then fail to start and the program ends with exit code 1). Throws nothing.
  virtual bool OpenDisplay(const Screen& screen, const DisplayDriver& driver) = 0;
  // Why OpenDisplay gave false, in a few words for the player; empty when there is nothing to add
  // to "no display".
  virtual std::string DisplayError() const { return {}; }
  // Back to the text screen: the window goes and the speaker is let go. Throws nothing; with no
  // display open it does nothing.
  virtual void CloseDisplay() = 0;

  // Blocks until a key is available and gives one code: a character code, or for a key without
  // one 0 and then its key code at the next call (which does not block). Shows the screen as it
  // is now before it sleeps.
  // Throws: ProgramEnd{255} at a Ctrl+Break (the waiting keys dropped, "^C" and a line break
  // written to standard output); CloseRequested once the window is closed; a front end's own
  // ProgramEnd where it has one (a replay's keys used up).
  virtual uint8_t WaitKey() = 0;
  // The speaker: a square wave of `hertz` from now until ToneOff or the next ToneOn. They take
  // effect at once and never wait, throw nothing, and never read a key.
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  // Waits `ms` milliseconds (nothing for ms <= 0) while keys fill the buffer; the tone in
  // progress keeps sounding. Pauses that follow one another at once (the steps of an animation)
  // keep one timeline: each ends no sooner than the first one's start plus the lengths so far.
  // Throws CloseRequested when the window is closed before the pause ends, and nothing else: a
  // Ctrl+Break meanwhile is taken at the next WaitKey.
  virtual void PauseMs(int ms) = 0;
  // The local date and time of day, read when asked (never cached across calls). Throw nothing.
  virtual Date ReadDate() = 0;
  virtual ClockTime ReadClock() = 0;
  // The value of an environment variable; names match without regard to letter case. Throws
  // nothing.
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
