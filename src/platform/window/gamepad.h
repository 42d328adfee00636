// Gamepads, through SDL's game controller API: plugged in and out at any time, each one's buttons
// and left stick turned into the keys they stand for, so that the game cannot tell them from the
// keyboard. The D-pad and the left stick give Left and Right (the D-pad's Up and Down their arrow
// keys), A gives Enter, Start gives Esc, Back gives F1; every other button gives Space, which
// passes the opening picture, the help page and the ending screen as any key does and does
// nothing in the menu. N, which gives up the pet, is on no button.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <map>
#include <optional>

#include "platform/window/keymap.h"

namespace kudlen::window {

class Gamepads {
 public:
  // How far the stick must be pushed to press Left or Right, and how near the middle it must come
  // back before it presses again.
  static constexpr int kStickPress = 16000;
  static constexpr int kStickRelease = 8000;

  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // The window's thread, before SDL's game controller subsystem stops.
  void CloseAll();

  // One SDL event: a pad plugged in or out is opened or closed (SDL announces the pads plugged in
  // before its start as plugged in then); a button or a stick movement gives the key it stands
  // for.
  std::optional<KeyPress> Handle(const SDL_Event& event);

  size_t open_count() const { return open_.size(); }

 private:
  std::map<SDL_JoystickID, SDL_GameController*> open_;
  std::map<SDL_JoystickID, int> stick_;  // -1 pushed left, +1 pushed right, 0 back in the middle
};

}  // namespace kudlen::window
