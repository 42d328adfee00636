// The PC's key codes, as the game reads them: a key with a character gives its character code; a
// key without one gives 0 and then its second code. Every front end makes these codes (through
// the PC keyboard's table, keyboard/pc_keyboard.h), and the game and the tests name them from
// here.
#pragma once

#include <cstdint>

namespace kudlen {

// One key press as the keyboard buffer holds it: `code` is the character code, or 0 for a key
// without one, whose second code follows at the next read.
struct KeyCodes {
  uint8_t code = 0;
  uint8_t second = 0;

  bool operator==(const KeyCodes&) const = default;
};

// Character codes.
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeySpace = 32;
constexpr uint8_t kKeyComma = 44;
constexpr uint8_t kKeyCapitalN = 78;
constexpr uint8_t kKeySmallN = 110;
// With Ctrl.
constexpr uint8_t kKeyCtrlEnter = 10;
constexpr uint8_t kKeyCtrlBackspace = 127;

// Second codes of the keys without a character.
constexpr uint8_t kKeyF1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t kKeyHome = 71;
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyPageUp = 73;
constexpr uint8_t kKeyLeft = 75;
constexpr uint8_t kKeyRight = 77;
constexpr uint8_t kKeyEnd = 79;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyPageDown = 81;
constexpr uint8_t kKeyInsert = 82;
constexpr uint8_t kKeyDelete = 83;
constexpr uint8_t kKeyF11 = 133;
constexpr uint8_t kKeyF12 = 134;
// Second codes of keys with a modifier, where the key has a character of its own plain.
constexpr uint8_t kKeyAltEsc = 1;
constexpr uint8_t kKeyAltBackspace = 14;
constexpr uint8_t kKeyShiftTab = 15;
constexpr uint8_t kKeyCtrlTab = 148;
constexpr uint8_t kKeyAltTab = 165;
// F11 and F12 with Shift, Ctrl or Alt.
constexpr uint8_t kKeyShiftF11 = 135;
constexpr uint8_t kKeyShiftF12 = 136;
constexpr uint8_t kKeyCtrlF11 = 137;
constexpr uint8_t kKeyCtrlF12 = 138;
constexpr uint8_t kKeyAltF11 = 139;
constexpr uint8_t kKeyAltF12 = 140;

// The second codes of F1 to F10, plain and with Shift, Ctrl or Alt (n from 1 to 10). Alt+F7 is
// 110, the code of n.
constexpr uint8_t FunctionKey(int n) { return uint8_t(kKeyF1 - 1 + n); }
constexpr uint8_t ShiftFunctionKey(int n) { return uint8_t(83 + n); }
constexpr uint8_t CtrlFunctionKey(int n) { return uint8_t(93 + n); }
constexpr uint8_t AltFunctionKey(int n) { return uint8_t(103 + n); }

constexpr KeyCodes CharacterKey(uint8_t code) { return {code, 0}; }
constexpr KeyCodes ExtendedKey(uint8_t second) { return {0, second}; }

}  // namespace kudlen
