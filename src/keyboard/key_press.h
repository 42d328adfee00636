// One key press as a front end's key map makes it from what its platform reports (SDL's keys, the
// browser's, a terminal's bytes): the PC's codes for the game, the break, or nothing. A desktop
// window also keeps two presses for itself, which the game never sees.
#pragma once

#include "keyboard/key_codes.h"

namespace kudlen {

struct KeyPress {
  enum Kind { kNone, kCodes, kBreak, kToggleFullscreen, kScreenshot };
  Kind kind = kNone;
  KeyCodes codes;  // for kCodes

  bool operator==(const KeyPress&) const = default;
};

}  // namespace kudlen
