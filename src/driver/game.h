// The game driver: start-up, the loop over pet lives, the menu loop over keys, and leaving.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "pet/pet_record.h"
#include "platform/services.h"
#include "screen/screen.h"

namespace kudlen {

// How a game ended, as the end-of-game hook is told.
enum class GameEnding {
  kLeft,     // Esc
  kClosed,   // the window closed, or the system asked the program to stop
  kDied,     // the ending screen
  kBreak,    // Ctrl+Break at a key read
  kStopped,  // a failed file operation
};

// The end of a game, for what is kept around the game (the diary): told once, after the save is
// written or removed, and never to the game itself.
struct GameEnd {
  GameEnding how;
  int exit_code;
  Date date;  // the clock at the end
  ClockTime time;
  std::optional<DeathCause> cause;  // kDied
  std::optional<PetRecord> record;  // the pet at the end (at a death, as it died); none before one
  int new_pets = 0;                 // the new pets the game set up (no save found, or after N)
};
// Called once at the end of a game; what it throws is dropped, and it cannot change the exit code.
using GameEndHook = std::function<void(const GameEnd&)>;

// Runs the game to its end and gives the exit code. Every end (leaving, the ending screen, a failed
// file operation, a break, a front end's own end) arrives as a ProgramEnd; a closed window leaves
// as Esc would, without the tones. When the graphics cannot start, the exit code is 1 and the
// reason goes to standard error as the one line StartFailureLine makes; `start_failure` gets the
// reason too, for a front end that also shows it elsewhere (a message box, a web page).
// `on_end`, when given, is told how the game ended; the clock is read for it only then.
int RunGame(Screen& screen, Services& io, std::string_view program = "kudlen",
            std::string* start_failure = nullptr, const GameEndHook& on_end = {});

// "PROGRAM: cannot start graphics: REASON".
std::string StartFailureLine(std::string_view program, std::string_view reason);

}  // namespace kudlen
