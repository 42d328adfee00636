/*
 * Translates an SDL key press into the codes of a PC keyboard or into an action of the window
 * itself. The tests run from the special to the general: break and window keys, the keypad under
 * Num Lock, the keys known by their place, and last the character the desktop's layout types. The
 * first match decides, and a key that gives nothing comes back as kNothing. No state is kept
 * between calls.
 */
#include "platform/window/keymap.h"

#include <optional>

#include "keyboard/key_codes.h"
#include "keyboard/pc_keyboard.h"

namespace kudlen::window {
namespace {

constexpr KeyPress Char(int code) { return {KeyPress::kCodes, CharacterKey(uint8_t(code))}; }
constexpr KeyPress kNothing{};

KeyPress Press(std::optional<KeyCodes> codes) {
  return codes ? KeyPress{KeyPress::kCodes, *codes} : kNothing;
}

// The keys of the PC keyboard's table by their place.
struct PcKeyRow {
  SDL_Scancode scancode;
  PcKey key;
};

constexpr PcKeyRow kPcKeys[] = {
    {SDL_SCANCODE_F1, PcKey::kF1},         {SDL_SCANCODE_F2, PcKey::kF2},
    {SDL_SCANCODE_F3, PcKey::kF3},         {SDL_SCANCODE_F4, PcKey::kF4},
    {SDL_SCANCODE_F5, PcKey::kF5},         {SDL_SCANCODE_F6, PcKey::kF6},
    {SDL_SCANCODE_F7, PcKey::kF7},         {SDL_SCANCODE_F8, PcKey::kF8},
    {SDL_SCANCODE_F9, PcKey::kF9},         {SDL_SCANCODE_F10, PcKey::kF10},
    {SDL_SCANCODE_F11, PcKey::kF11},       {SDL_SCANCODE_F12, PcKey::kF12},
    {SDL_SCANCODE_HOME, PcKey::kHome},     {SDL_SCANCODE_UP, PcKey::kUp},
    {SDL_SCANCODE_PAGEUP, PcKey::kPageUp}, {SDL_SCANCODE_LEFT, PcKey::kLeft},
    {SDL_SCANCODE_RIGHT, PcKey::kRight},   {SDL_SCANCODE_END, PcKey::kEnd},
    {SDL_SCANCODE_DOWN, PcKey::kDown},     {SDL_SCANCODE_PAGEDOWN, PcKey::kPageDown},
    {SDL_SCANCODE_INSERT, PcKey::kInsert}, {SDL_SCANCODE_DELETE, PcKey::kDelete},
    {SDL_SCANCODE_RETURN, PcKey::kEnter},  {SDL_SCANCODE_KP_ENTER, PcKey::kEnter},
    {SDL_SCANCODE_ESCAPE, PcKey::kEsc},    {SDL_SCANCODE_BACKSPACE, PcKey::kBackspace},
    {SDL_SCANCODE_TAB, PcKey::kTab},
};

// The keypad's digit keys with Num Lock off: the navigation keys they double as.
struct KeypadRow {
  SDL_Scancode scancode;
  char digit;
  SDL_Scancode navigation;
};

// The 5 has no navigation key: SDL_SCANCODE_UNKNOWN is not in kPcKeys, so TableKey gives kNothing
// for it.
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

KeyPress TableKey(SDL_Scancode scancode, KeyShift shift) {
  for (const PcKeyRow& row : kPcKeys)
    if (row.scancode == scancode) return Press(PcKeyCodes(row.key, shift));
  return kNothing;
}

// TableKey answers kNothing both for a key outside the table and for a combination without codes.
// Asking here first lets MapKey stop at a table key in either case.
bool InTable(SDL_Scancode scancode) {
  for (const PcKeyRow& row : kPcKeys)
    if (row.scancode == scancode) return true;
  return false;
}

// A key with a character of its own on the main block: digits, punctuation, letters. `c` is
// what it types unshifted in the desktop's layout; with Alt a letter key counts by its place.
KeyPress MainBlockKey(SDL_Scancode scancode, char c, KeyShift shift, bool caps) {
  const bool letter = c >= 'a' && c <= 'z';
  if (shift == KeyShift::kAlt && letter) {
    // A layout may put a letter outside these 26 places, as the French one does with M; with Alt
    // such a key gives nothing.
    if (scancode < SDL_SCANCODE_A || scancode > SDL_SCANCODE_Z) return kNothing;
    // SDL numbers A to Z consecutively. On a French layout the key at SDL_SCANCODE_A types q, but
    // with Alt it becomes 'a' + 0, so a.
    c = char('a' + (scancode - SDL_SCANCODE_A));
  }
  return Press(CharacterKeyCodes(c, shift, caps));
}

}  // namespace

KeyPress MapKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  const bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shifted = mod & KMOD_SHIFT;
  const KeyShift shift = ShiftOf(shifted, ctrl, alt);
  if (mod & KMOD_GUI) return kNothing;

  // Ctrl+Break: a PC keyboard's Pause key with Ctrl held.
  if (scancode == SDL_SCANCODE_PAUSE) return ctrl ? KeyPress{KeyPress::kBreak} : kNothing;
  // Both Enter keys and F11 are in kPcKeys too, so the window's keys must be picked out before the
  // table is asked. F11 with Shift, Ctrl or Alt still goes on to it.
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  // The window's own keys, which the game never sees (docs/fidelity.md).
  if ((enter && shift == KeyShift::kAlt) ||
      (scancode == SDL_SCANCODE_F11 && shift == KeyShift::kPlain))
    return {KeyPress::kToggleFullscreen};
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return {KeyPress::kScreenshot};

  for (const KeypadRow& row : kKeypad) {
    if (row.scancode != scancode) continue;
    // Shift reverses Num Lock. For the 7 key, Num Lock alone or Shift alone gives the digit; both
    // together, or neither, give Home.
    const bool digits = bool(mod & KMOD_NUM) != shifted;
    if (digits && shift != KeyShift::kAlt && shift != KeyShift::kCtrl) return Char(row.digit);
    // When Shift has only undone Num Lock it is used up, so the navigation key counts as
    // unshifted. Ctrl and Alt reach this line even where the digit would apply.
    return TableKey(row.navigation, shifted && !digits ? KeyShift::kPlain : shift);
  }
  if (InTable(scancode)) return TableKey(scancode, shift);
  switch (scancode) {
    case SDL_SCANCODE_SPACE:
      return Char(kKeySpace);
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
  // Printable ASCII without the space, which is handled above. The range also makes the cast to
  // char lossless: SDL's codes for keys without a character lie far beyond it, and a layout's
  // accented letters give nothing.
  if (sym > 32 && sym < 127) return MainBlockKey(scancode, char(sym), shift, mod & KMOD_CAPS);
  return kNothing;
}

}  // namespace kudlen::window
