// The game driver: start-up, the loop over pet lives, the menu loop over keys, and leaving.
#pragma once

#include <string>
#include <string_view>

#include "platform/services.h"
#include "screen/screen.h"

namespace kudlen {

// Runs the game to its end and gives the exit code. Every end (leaving, the ending screen, a failed
// file operation, a break, a front end's own end) arrives as a ProgramEnd; a closed window leaves
// as Esc would, without the tones. When the graphics cannot start, the exit code is 1 and the
// reason goes to standard error as the one line StartFailureLine makes; `start_failure` gets the
// reason too, for a front end that also shows it elsewhere (a message box, a web page).
int RunGame(Screen& screen, Services& io, std::string_view program = "kudlen",
            std::string* start_failure = nullptr);

// "PROGRAM: cannot start graphics: REASON".
std::string StartFailureLine(std::string_view program, std::string_view reason);

}  // namespace kudlen
