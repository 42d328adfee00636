#include "platform/window/keymap.h"

#include <cstring>

#include "keyboard/key_codes.h"

namespace kudlen::window {
namespace {

constexpr KeyPress Char(int code) { return {KeyPress::kCodes, uint8_t(code), 0}; }
constexpr KeyPress Ext(int second) { return {KeyPress::kCodes, 0, uint8_t(second)}; }
constexpr KeyPress kNothing{};

enum Shift { kPlain, kShifted, kCtrl, kAlt };

// Second codes of the keys without a character, plain / Shift / Ctrl / Alt. 0: no code.
struct ExtendedRow {
  SDL_Scancode scancode;
  uint8_t codes[4];
};

constexpr ExtendedRow kExtended[] = {
    {SDL_SCANCODE_F1, {FunctionKey(1), ShiftFunctionKey(1), CtrlFunctionKey(1), AltFunctionKey(1)}},
    {SDL_SCANCODE_F2, {FunctionKey(2), ShiftFunctionKey(2), CtrlFunctionKey(2), AltFunctionKey(2)}},
    {SDL_SCANCODE_F3, {FunctionKey(3), ShiftFunctionKey(3), CtrlFunctionKey(3), AltFunctionKey(3)}},
    {SDL_SCANCODE_F4, {FunctionKey(4), ShiftFunctionKey(4), CtrlFunctionKey(4), AltFunctionKey(4)}},
    {SDL_SCANCODE_F5, {FunctionKey(5), ShiftFunctionKey(5), CtrlFunctionKey(5), AltFunctionKey(5)}},
    {SDL_SCANCODE_F6, {FunctionKey(6), ShiftFunctionKey(6), CtrlFunctionKey(6), AltFunctionKey(6)}},
    {SDL_SCANCODE_F7, {FunctionKey(7), ShiftFunctionKey(7), CtrlFunctionKey(7), AltFunctionKey(7)}},
    {SDL_SCANCODE_F8, {FunctionKey(8), ShiftFunctionKey(8), CtrlFunctionKey(8), AltFunctionKey(8)}},
    {SDL_SCANCODE_F9, {FunctionKey(9), ShiftFunctionKey(9), CtrlFunctionKey(9), AltFunctionKey(9)}},
    {SDL_SCANCODE_F10,
     {FunctionKey(10), ShiftFunctionKey(10), CtrlFunctionKey(10), AltFunctionKey(10)}},
    {SDL_SCANCODE_F11, {kKeyF11, 135, 137, 139}},
    {SDL_SCANCODE_F12, {kKeyF12, 136, 138, 140}},
    {SDL_SCANCODE_HOME, {kKeyHome, kKeyHome, 119, 151}},
    {SDL_SCANCODE_UP, {kKeyUp, kKeyUp, 141, 152}},
    {SDL_SCANCODE_PAGEUP, {kKeyPageUp, kKeyPageUp, 132, 153}},
    {SDL_SCANCODE_LEFT, {kKeyLeft, kKeyLeft, 115, 155}},
    {SDL_SCANCODE_RIGHT, {kKeyRight, kKeyRight, 116, 157}},
    {SDL_SCANCODE_END, {kKeyEnd, kKeyEnd, 117, 159}},
    {SDL_SCANCODE_DOWN, {kKeyDown, kKeyDown, 145, 160}},
    {SDL_SCANCODE_PAGEDOWN, {kKeyPageDown, kKeyPageDown, 118, 161}},
    {SDL_SCANCODE_INSERT, {kKeyInsert, kKeyInsert, 146, 162}},
    {SDL_SCANCODE_DELETE, {kKeyDelete, kKeyDelete, 147, 163}},
};

// The keypad's digit keys with Num Lock off: the navigation keys they double as.
struct KeypadRow {
  SDL_Scancode scancode;
  char digit;
  SDL_Scancode navigation;
};

constexpr KeypadRow kKeypad[] = {
    {SDL_SCANCODE_KP_7, '7', SDL_SCANCODE_HOME},
    {SDL_SCANCODE_KP_8, '8', SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, '9', SDL_SCANCODE_PAGEUP},
    {SDL_SCANCODE_KP_4, '4', SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_5, '5', SDL_SCANCODE_UNKNOWN},
    {SDL_SCANCODE_KP_6, '6', SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_1, '1', SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, '2', SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, '3', SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, '0', SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, '.', SDL_SCANCODE_DELETE},
};

// The PC's scan codes of the letter keys, by position, for Alt+letter.
uint8_t LetterScanCode(SDL_Scancode scancode) {
  static constexpr uint8_t kCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return kCodes[scancode - SDL_SCANCODE_A];
  return 0;
}

// The shifted character of a US keyboard.
char Shifted(char c) {
  static constexpr char kFrom[] = "1234567890-=[]\\;',./`";
  static constexpr char kTo[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
  if (const char* at = std::strchr(kFrom, c); at && c) return kTo[at - kFrom];
  return c;
}

KeyPress ExtendedKey(SDL_Scancode scancode, Shift shift) {
  for (const ExtendedRow& row : kExtended)
    if (row.scancode == scancode) return row.codes[shift] ? Ext(row.codes[shift]) : kNothing;
  return kNothing;
}

// A key with a character of its own on the main block: digits, punctuation, letters.
KeyPress CharacterKey(SDL_Scancode scancode, char c, Shift shift, bool caps) {
  const bool letter = c >= 'a' && c <= 'z';
  if (shift == kAlt) {
    if (letter) return Ext(LetterScanCode(scancode));
    if (c >= '1' && c <= '9') return Ext(120 + c - '1');
    if (c == '0') return Ext(129);
    if (c == '-') return Ext(130);
    if (c == '=') return Ext(131);
    return kNothing;
  }
  if (shift == kCtrl) {
    if (letter) return Char(c - 'a' + 1);
    switch (c) {
      case '[':
        return Char(kKeyEsc);
      case '\\':
        return Char(28);
      case ']':
        return Char(29);
      case '6':
        return Char(30);
      case '-':
        return Char(31);
      case '2':
        return Ext(3);
      default:
        return kNothing;
    }
  }
  const bool upper = letter ? (shift == kShifted) != caps : shift == kShifted;
  return Char(upper ? Shifted(c) : c);
}

}  // namespace

KeyPress MapKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  const bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shifted = mod & KMOD_SHIFT;
  const Shift shift = alt ? kAlt : ctrl ? kCtrl : shifted ? kShifted : kPlain;
  if (mod & KMOD_GUI) return kNothing;

  // Ctrl+Break: a PC keyboard's Pause key with Ctrl held.
  if (scancode == SDL_SCANCODE_PAUSE) return ctrl ? KeyPress{KeyPress::kBreak} : kNothing;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  // The window's own keys, which the game never sees (docs/fidelity.md).
  if ((enter && shift == kAlt) || (scancode == SDL_SCANCODE_F11 && shift == kPlain))
    return {KeyPress::kToggleFullscreen};
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return {KeyPress::kScreenshot};

  for (const KeypadRow& row : kKeypad) {
    if (row.scancode != scancode) continue;
    const bool digits = bool(mod & KMOD_NUM) != shifted;
    if (digits && shift != kAlt && shift != kCtrl) return Char(row.digit);
    return ExtendedKey(row.navigation, shifted && !digits ? kPlain : shift);
  }
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Char(shift == kCtrl ? 10 : kKeyEnter);
    case SDL_SCANCODE_ESCAPE:
      return shift == kAlt ? Ext(1) : Char(kKeyEsc);
    case SDL_SCANCODE_BACKSPACE:
      return shift == kAlt ? Ext(14) : Char(shift == kCtrl ? 127 : kKeyBackspace);
    case SDL_SCANCODE_TAB: {
      static constexpr uint8_t kTab[4] = {0, 15, 148, 165};
      return shift == kPlain ? Char(9) : Ext(kTab[shift]);
    }
    case SDL_SCANCODE_SPACE:
      return Char(32);
    case SDL_SCANCODE_KP_PLUS:
      return Char('+');
    case SDL_SCANCODE_KP_MINUS:
      return Char('-');
    case SDL_SCANCODE_KP_MULTIPLY:
      return Char('*');
    case SDL_SCANCODE_KP_DIVIDE:
      return Char('/');
    default:
      break;
  }
  if (KeyPress ext = ExtendedKey(scancode, shift); ext.kind != KeyPress::kNone) return ext;
  if (sym > 32 && sym < 127) return CharacterKey(scancode, char(sym), shift, mod & KMOD_CAPS);
  return kNothing;
}

}  // namespace kudlen::window
