/*
 * Finds the codes of a pressed key under the one modifier that counts. PcKeyCodes indexes a table
 * with a row for each PcKey and a column for each KeyShift, so the table depends on the order of
 * both enums. CharacterKeyCodes works from the unshifted US character: Alt and Ctrl return from
 * their own cases, and only plain and Shift go on to the choice of upper or lower.
 */
#include "keyboard/pc_keyboard.h"

#include <array>
#include <cstring>

namespace kudlen {
namespace {

constexpr KeyCodes kNone{};  // no key gives code 0 with second code 0
constexpr KeyCodes C(uint8_t code) { return CharacterKey(code); }
constexpr KeyCodes E(uint8_t second) { return ExtendedKey(second); }

// Plain, Shift, Ctrl, Alt: in the order of KeyShift.
using Row = std::array<KeyCodes, 4>;

// For n = 1 the second codes are 59, 84, 94 and 104.
constexpr Row FunctionRow(int n) {
  return {E(FunctionKey(n)), E(ShiftFunctionKey(n)), E(CtrlFunctionKey(n)), E(AltFunctionKey(n))};
}

// In the order of PcKey.
constexpr Row kKeys[] = {
    FunctionRow(1),
    FunctionRow(2),
    FunctionRow(3),
    FunctionRow(4),
    FunctionRow(5),
    FunctionRow(6),
    FunctionRow(7),
    FunctionRow(8),
    FunctionRow(9),
    FunctionRow(10),
    {E(kKeyF11), E(kKeyShiftF11), E(kKeyCtrlF11), E(kKeyAltF11)},
    {E(kKeyF12), E(kKeyShiftF12), E(kKeyCtrlF12), E(kKeyAltF12)},
    // The navigation keys: Shift changes nothing.
    {E(kKeyHome), E(kKeyHome), E(119), E(151)},
    {E(kKeyUp), E(kKeyUp), E(141), E(152)},
    {E(kKeyPageUp), E(kKeyPageUp), E(132), E(153)},
    {E(kKeyLeft), E(kKeyLeft), E(115), E(155)},
    {E(kKeyRight), E(kKeyRight), E(116), E(157)},
    {E(kKeyEnd), E(kKeyEnd), E(117), E(159)},
    {E(kKeyDown), E(kKeyDown), E(145), E(160)},
    {E(kKeyPageDown), E(kKeyPageDown), E(118), E(161)},
    {E(kKeyInsert), E(kKeyInsert), E(146), E(162)},
    {E(kKeyDelete), E(kKeyDelete), E(147), E(163)},
    // Alt+Enter reads as Enter (the window keeps it for full screen).
    {C(kKeyEnter), C(kKeyEnter), C(kKeyCtrlEnter), C(kKeyEnter)},
    {C(kKeyEsc), C(kKeyEsc), C(kKeyEsc), E(kKeyAltEsc)},
    {C(kKeyBackspace), C(kKeyBackspace), C(kKeyCtrlBackspace), E(kKeyAltBackspace)},
    {C(kKeyTab), E(kKeyShiftTab), E(kKeyCtrlTab), E(kKeyAltTab)},
};
// kTab is the last PcKey, so the table needs 26 rows. The check catches a row too few or too many,
// but not two rows in the wrong order.
static_assert(std::size(kKeys) == size_t(PcKey::kTab) + 1);

std::optional<KeyCodes> Given(KeyCodes codes) {
  if (codes == kNone) return std::nullopt;
  return codes;
}

// The PC's scan codes of the letter keys, by the US letter at the key's place.
constexpr uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The shifted character of a US keyboard.
char Shifted(char c) {
  // The two strings pair up by position, 1 with ! and the backquote with ~, so a change to one
  // needs the matching change in the other.
  static constexpr char kFrom[] = "1234567890-=[]\\;',./`";
  static constexpr char kTo[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
  if (const char* at = std::strchr(kFrom, c); at && c) return kTo[at - kFrom];
  return c;
}

}  // namespace

std::optional<KeyCodes> PcKeyCodes(PcKey key, KeyShift shift) {
  return Given(kKeys[size_t(key)][size_t(shift)]);
}

std::optional<KeyCodes> CharacterKeyCodes(char c, KeyShift shift, bool caps_lock) {
  const bool letter = c >= 'a' && c <= 'z';
  switch (shift) {
    case KeyShift::kAlt:
      if (letter) return E(kLetterScanCodes[c - 'a']);
      // Alt+1 gives 120 and Alt+9 gives 128; 0 goes on from there with 129, as it lies to the
      // right of 9.
      if (c >= '1' && c <= '9') return E(uint8_t(120 + c - '1'));
      if (c == '0') return E(129);
      if (c == '-') return E(130);
      if (c == '=') return E(131);
      return std::nullopt;
    case KeyShift::kCtrl:
      if (letter) return C(uint8_t(c - 'a' + 1));
      switch (c) {
        case '[':
          return C(kKeyEsc);
        case '\\':
          return C(28);
        case ']':
          return C(29);
        case '6':
          return C(30);
        case '-':
          return C(31);
        case '2':
          return E(3);
        default:
          return std::nullopt;
      }
    case KeyShift::kShift:
    case KeyShift::kPlain:
      break;
  }
  // Space gives nullopt here too, and so does a byte above 127, whether char is signed or not.
  if (c <= ' ' || c > '~') return std::nullopt;
  // For a letter, Shift and Caps Lock cancel out: a with both stays a. Caps Lock leaves digits and
  // punctuation alone.
  const bool upper = letter ? (shift == KeyShift::kShift) != caps_lock : shift == KeyShift::kShift;
  return C(uint8_t(upper ? Shifted(c) : c));
}

}  // namespace kudlen
