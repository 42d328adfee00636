// The services the game takes from its platform besides drawing: keys, speaker, pauses, clock,
// environment, and the display that shows the screen. Three implementations, one folder each:
// headless/ (kudlen-replay: a virtual clock, scripted keys), window/ (kudlen: an SDL2 window and
// sound device) and web/ (a browser tab); the game never asks which one runs. One contract test
// (tests/contract/) holds all three to the promises below.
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
// - One thread calls: every call comes from the game's thread (the one that runs RunGame), one
//   at a time. A backend may keep threads of its own (the window's does) but never calls the
//   game back.
// - Only WaitKey and PauseMs wait on the player or the clock, and only they end the run from
//   outside the game. They may throw CloseRequested (the player closed the window or the tab, or
//   the system asked the program to stop) and WaitKey also ProgramEnd (a break, or a front end's
//   own end of the run, such as a replay whose keys ran out). The game catches both in RunGame;
//   nothing else here throws.
// - What may wait: OpenDisplay (until the display is there or known missing), WaitKey (for a
//   key), PauseMs (for its end) and CloseDisplay (until the speaker has played what it was
//   given). Nothing else waits: ToneOn, ToneOff, ReadDate, ReadClock, EnvValue and DisplayError
//   return at once (a short lock at most).
// - A pause never shortens: a run of pauses ends no sooner than its start plus their lengths
//   (see PauseMs). A pause may end late, never early, so the game's timeline of pictures and
//   tones is never cut short.
// - A wait never polls: WaitKey sleeps until a key or an end arrives, and PauseMs until its end
//   or a close; neither wakes the machine for nothing, nor reads keys the game did not ask for.
// - Keys pressed while the game draws, sounds or pauses stay queued in the one KeyboardBuffer
//   (keyboard/keyboard_buffer.h) until a WaitKey takes them, one code a call: in the order
//   pressed, 15 at most, a key pressed while 15 wait dropped.
// What the game is at, for a backend to say outside the picture (a window's title, a line of the
// page): kAwaitingStart while the title picture waits for its key, kLeaving from Esc's tones to
// the end, kPlaying otherwise (the start).
enum class GameState { kPlaying, kAwaitingStart, kLeaving };

class Services {
 public:
  virtual ~Services() = default;

  // Shows `screen` with the driver's palette from now on; false when there is no usable display
  // (the graphics then fail to start and the program ends with exit code 1). The caller keeps
  // `screen` alive and owns it: the backend only reads it, on the game's thread, from here until
  // CloseDisplay (or its own end, when the display was never closed), and never after. A second
  // OpenDisplay while the display is open changes nothing and gives true (the first screen and
  // palette stay); after CloseDisplay it opens the display again. May wait for the display.
  // Throws nothing.
  virtual bool OpenDisplay(const Screen& screen, const DisplayDriver& driver) = 0;
  // Why OpenDisplay gave false, in a few words for the player ("SDL found only its \"dummy\"
  // video driver"); empty when there is nothing to add to "no display".
  virtual std::string DisplayError() const { return {}; }
  // Back to the text screen: the window goes and the speaker is let go, once it has played what
  // it was given. Throws nothing; with no display open it does nothing.
  virtual void CloseDisplay() = 0;

  // Blocks until a key is available and gives one code: a character code, or for a key without
  // one 0 and then its key code at the next call (which does not block). Shows the screen as it
  // is now before it sleeps.
  // Throws: ProgramEnd{255} at a Ctrl+Break (the waiting keys dropped, "^C" and a line break
  // written to standard output); CloseRequested once the window is closed; a front end's own
  // ProgramEnd where it has one (a replay's keys used up).
  virtual uint8_t WaitKey() = 0;
  // The speaker: a square wave of `hertz` from now until ToneOff or the next ToneOn, stamped on
  // the pauses' timeline (a switch right after a pause is at that pause's end, however late the
  // thread woke; the pause after it starts at the switch). They take effect at once and never
  // wait (not even for a sound device still opening: a backend queues the switch), throw
  // nothing, and never read a key. Without a sound device they are logged and not heard.
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  // Waits `ms` milliseconds (nothing for ms <= 0) while keys fill the buffer; the tone in
  // progress keeps sounding. Pauses that follow one another at once (the steps of an animation)
  // keep one timeline: each ends no sooner than the first one's start plus the lengths so far.
  // Throws CloseRequested when a close comes before the pause ends (the pause then ends at once).
  // A Ctrl+Break pressed meanwhile is taken at the next WaitKey; only a break from outside the
  // game's keys (Ctrl+C in the window build's terminal) may end the pause as ProgramEnd{255}.
  virtual void PauseMs(int ms) = 0;
  // The local date and time of day, read when asked (never cached across calls): a four-digit
  // year, month 1-12, day 1-31, weekday 0-6 from Sunday (the date's own); hour 0-23, minute and
  // second 0-59, hundredths 0-99. Throw nothing.
  virtual Date ReadDate() = 0;
  virtual ClockTime ReadClock() = 0;
  // The value of an environment variable; names match without regard to letter case. nullopt
  // when it is not set, and always on a platform without an environment (a browser tab). Throws
  // nothing.
  virtual std::optional<std::string> EnvValue(std::string_view name) = 0;
  // The game tells each change of its GameState. A backend may show it or not; it changes
  // nothing the game does. Never waits, throws nothing.
  virtual void Announce(GameState) {}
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
