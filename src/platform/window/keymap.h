// The PC keyboard as the game reads it, made from SDL key presses: a character code for a key that
// has one, or 0 and the key's scan code for the others. A few presses belong to the window itself
// (full screen, screenshots) or to the program (Ctrl+Break) and give no code.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

#include "keyboard/key_press.h"

namespace kudlen::window {

// Maps one key-down (or repeat) event. Letters and characters follow the desktop's layout for the
// unshifted character and a US keyboard for the shifted one, as the PC's keyboard handler did.
KeyPress MapKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);

}  // namespace kudlen::window
