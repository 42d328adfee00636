// Every end of the program (leaving, the ending screen's key, a failed file operation, a break,
// a front end's own end) is thrown as one ProgramEnd carrying its exit code and caught once, in
// RunGame, which gives the code to the front end's main.
#pragma once

#include <string>

namespace kudlen {

// The exit codes of the game's own ends; a failed file operation ends with its error number.
inline constexpr int kExitDone = 0;        // after Esc and after the ending screen
inline constexpr int kExitNoGraphics = 1;  // the graphics could not start
inline constexpr int kExitBreak = 255;     // Ctrl+Break at a key read

struct ProgramEnd {
  int exit_code;
  // The game's own text this end writes on the text screen, each line with its line break: the
  // stop report of a failed file operation, the "^C" of a break; empty for the others. RunGame
  // hands it to the platform (Services::WriteText), which shows it where the player sees it.
  std::string text = {};
};

// Thrown by a front end from a wait (WaitKey, PauseMs) when the player closes the window or the
// system asks the program to stop; caught in RunGame, which leaves as Esc would, without its
// tones, keeping the pet when a whole record is in memory.
struct CloseRequested {};

}  // namespace kudlen
