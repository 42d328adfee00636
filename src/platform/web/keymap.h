// The PC keyboard as the game reads it, made from the browser's key presses: a character code for
// a key that has one, or 0 and the key's second code for the others. Ctrl+Break gives no code but
// the break. The on-screen buttons press their keys through the same map.
#pragma once

#include <string_view>

#include "keyboard/key_press.h"

namespace kudlen::web {

// One keydown event as the browser describes it: the key's place on the keyboard (KeyboardEvent
// .code, "KeyN", "ArrowLeft", "Numpad4"), what it types in the player's layout (KeyboardEvent.key,
// "n", "N", "ArrowLeft", "4") and the modifiers held.
struct DomKey {
  std::string_view code;
  std::string_view key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The modifier bits the page packs a DomKey's flags into.
enum DomModifier : int { kDomShift = 1, kDomCtrl = 2, kDomAlt = 4, kDomMeta = 8 };
// The keydown the page passed as its code, its key and the DomModifier bits of its modifiers.
constexpr DomKey PackedDomKey(std::string_view code, std::string_view key, int modifiers) {
  return {.code = code,
          .key = key,
          .shift = bool(modifiers & kDomShift),
          .ctrl = bool(modifiers & kDomCtrl),
          .alt = bool(modifiers & kDomAlt),
          .meta = bool(modifiers & kDomMeta)};
}

KeyPress MapKey(const DomKey& key);

}  // namespace kudlen::web
