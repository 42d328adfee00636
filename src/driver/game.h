// The game driver: start-up, the loop over pet lives, the menu loop over keys, and leaving.
#pragma once

#include <cstdint>
#include <string>

#include "pet/pet_record.h"
#include "screen/screen.h"
#include "platform/services.h"

namespace kudlen {

// The whole state of a run, in one place that tests can build and inspect.
struct Game {
  Platform p;
  PetRecord record;
  int16_t selection = 1;  // the highlighted care action, 1-6
  bool exit_requested = false;
  uint8_t last_key = 0;
  DeathCause death_cause = CauseHunger;
  // True while the record in memory is a whole life that leaving may save: loaded and reckoned
  // without a death, or set up for a new pet.
  bool record_whole = false;
};

// Runs the game to its end and gives the exit code. Every end (leaving, the ending screen, a failed
// file operation, a break, a front end's own end) arrives as a ProgramEnd; a closed window leaves
// as Esc would, without the tones. When the graphics cannot start (exit code 1), `graphics_error`
// gets the reason, for a front end's message.
int RunGame(Screen& screen, Services& io, std::string* graphics_error = nullptr);

// One pass of the life loop and its menu passes; returns when N starts the next life.
// Leaving and deaths end the program through ProgramEnd.
void RunLife(Game& g);

}  // namespace kudlen
