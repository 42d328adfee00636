// Every end of the program (leaving, the ending screen's key, a failed file operation, a break)
// is thrown as one ProgramEnd carrying its exit code and caught once, in main.
#pragma once

namespace kudlen {

struct ProgramEnd {
  int exit_code;
};

// Thrown by a front end from a wait when the player closes the window: the game leaves as Esc
// would, without its tones, keeping the pet when a whole record is in memory.
struct CloseRequested {};

}  // namespace kudlen
