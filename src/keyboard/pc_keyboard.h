// The PC keyboard as a table: what each key gives plain, with Shift, with Ctrl and with Alt, as
// the PC's keyboard handler made the codes. Both key maps (the window's from SDL's keys, the
// browser's from the page's) find the key the player pressed and take its codes from here; what
// a front end keeps for itself (full screen, the browser's own keys) it decides before.
#pragma once

#include <cstdint>
#include <optional>

#include "keyboard/key_codes.h"

namespace kudlen {

// The keys that type no character of their own, and the four whose codes change with a modifier.
enum class PcKey : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kEnter,
  kEsc,
  kBackspace,
  kTab
};
// F1 to F12 by their number n.
constexpr PcKey FunctionPcKey(int n) { return PcKey(int(PcKey::kF1) + n - 1); }

// The one modifier that counts: Alt before Ctrl before Shift.
enum class KeyShift : uint8_t { kPlain, kShift, kCtrl, kAlt };
constexpr KeyShift ShiftOf(bool shift, bool ctrl, bool alt) {
  return alt     ? KeyShift::kAlt
         : ctrl  ? KeyShift::kCtrl
         : shift ? KeyShift::kShift
                 : KeyShift::kPlain;
}

// The codes of `key` with `shift`; nullopt where the PC gave none.
std::optional<KeyCodes> PcKeyCodes(PcKey key, KeyShift shift);

// The codes of a key of the main block (a letter, digit or punctuation key) that types `c`
// unshifted on a US keyboard, with `shift` and Caps Lock on or off: Shift gives the US shifted
// character, Ctrl the control codes, Alt the key's scan code as second code (letters, digits, -
// and =). nullopt where the PC gave none.
std::optional<KeyCodes> CharacterKeyCodes(char c, KeyShift shift, bool caps_lock = false);

}  // namespace kudlen
