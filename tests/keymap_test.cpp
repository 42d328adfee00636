// The window's key map: SDL key presses to the PC keyboard's codes, as a table.
#include "platform/window/keymap.h"

#include <gtest/gtest.h>

#include <string>

#include "keyboard/key_codes.h"

namespace kudlen::window {
namespace {

// Checks MapKey against a table: each row gives a scan code, a keycode and the modifiers held, and
// the key press they must map to. The helpers and constants before the table build the expected
// values, and Show words a result for the failure message. The test passes plain numbers to
// MapKey, so it starts no SDL and opens no window.
constexpr KeyPress Char(int c) { return {KeyPress::kCodes, CharacterKey(uint8_t(c))}; }
// An extended key carries 0 as its code and its number in second, so Ext(71) shows as "0, 71".
constexpr KeyPress Ext(int second) { return {KeyPress::kCodes, ExtendedKey(uint8_t(second))}; }
// KeyPress::kBreak is a kind, while this kBreak is a whole key press of that kind with no codes
// given. The rows use the whole key press, and the next two constants work the same way.
constexpr KeyPress kBreak{KeyPress::kBreak};
constexpr KeyPress kFullscreen{KeyPress::kToggleFullscreen};
constexpr KeyPress kScreenshot{KeyPress::kScreenshot};
constexpr KeyPress kNone{};

// scancode is the key's place on the keyboard and sym what the layout puts there, and the two can
// differ: the French row has the place of Q with the keycode of a, and must give a. mod holds the
// modifier keys and the locks together, as SDL reports them.
struct Case {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  uint16_t mod;
  KeyPress want;
};

// The switch has no default, so a compiler that checks enum switches can warn when a kind is
// added. The return after it serves a value outside the enum.
std::string Show(const KeyPress& k) {
  switch (k.kind) {
    case KeyPress::kNone:
      return "nothing";
    case KeyPress::kBreak:
      return "break";
    case KeyPress::kToggleFullscreen:
      return "full screen";
    case KeyPress::kScreenshot:
      return "screenshot";
    case KeyPress::kCodes:
      return k.codes.code ? std::to_string(k.codes.code) : "0, " + std::to_string(k.codes.second);
  }
  return "?";
}

// Shift, Ctrl and Alt here are the left-hand keys' bits alone. The rows with KMOD_RCTRL and
// KMOD_RALT check that the right-hand keys count too.
constexpr uint16_t kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT, kCaps = KMOD_CAPS,
                   kNum = KMOD_NUM;

// Shift and Caps Lock cancel each other on letters, and Caps Lock leaves digits alone. On the
// keypad Shift reverses Num Lock in the same way: 6 gives the digit with exactly one of them on
// and the arrow otherwise. Ctrl gives a letter its place in the alphabet, so Z is 26. F1 to F10
// are numbered in a row for each shift: Ctrl+F1 is 94 and Ctrl+F10 is 94 + 9 = 103. Plain F11 is
// taken for full screen, so it has a code here only with Shift.
const Case kCases[] = {
    // The keys the game reads.
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, Char(kKeyEnter)},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, Char(kKeyEnter)},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, Char(kKeyEsc)},
    {"n", SDL_SCANCODE_N, SDLK_n, 0, Char('n')},
    {"Shift+n", SDL_SCANCODE_N, SDLK_n, kShift, Char('N')},
    {"Caps Lock n", SDL_SCANCODE_N, SDLK_n, kCaps, Char('N')},
    {"Caps Lock Shift+n", SDL_SCANCODE_N, SDLK_n, kCaps | kShift, Char('n')},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, Ext(kKeyF1)},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, Ext(kKeyLeft)},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, Ext(kKeyRight)},
    {"Right with Num Lock", SDL_SCANCODE_RIGHT, SDLK_RIGHT, kNum, Ext(kKeyRight)},
    // Other characters.
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, Char(8)},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, Char(9)},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, kShift, Ext(kKeyShiftTab)},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, Char(32)},
    {"7", SDL_SCANCODE_7, SDLK_7, 0, Char('7')},
    {"Shift+1", SDL_SCANCODE_1, SDLK_1, kShift, Char('!')},
    {"Caps Lock 1", SDL_SCANCODE_1, SDLK_1, kCaps, Char('1')},
    {"Shift+/", SDL_SCANCODE_SLASH, SDLK_SLASH, kShift, Char('?')},
    {"a on a French layout", SDL_SCANCODE_Q, SDLK_a, 0, Char('a')},
    {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, kCtrl, Char(1)},
    {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, kCtrl, Char(26)},
    {"Ctrl+C in the window", SDL_SCANCODE_C, SDLK_c, kCtrl, Char(3)},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kCtrl, Char(kKeyCtrlEnter)},
    {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, kCtrl, Char(27)},
    // Alt+letter is the letter key's scan code, not the letter: Alt+N must not abandon the pet.
    {"Alt+N", SDL_SCANCODE_N, SDLK_n, kAlt, Ext(49)},
    {"Alt+A", SDL_SCANCODE_A, SDLK_a, kAlt, Ext(30)},
    {"Alt+1", SDL_SCANCODE_1, SDLK_1, kAlt, Ext(120)},
    // Function keys with their shifts.
    {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, Ext(68)},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, Ext(134)},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, kShift, Ext(84)},
    {"Shift+F10", SDL_SCANCODE_F10, SDLK_F10, kShift, Ext(93)},
    {"Ctrl+F1", SDL_SCANCODE_F1, SDLK_F1, kCtrl, Ext(94)},
    {"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, kCtrl, Ext(103)},
    {"Alt+F1", SDL_SCANCODE_F1, SDLK_F1, kAlt, Ext(104)},
    {"Alt+F7", SDL_SCANCODE_F7, SDLK_F7, kAlt, Ext(kKeySmallN)},
    {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, kAlt, Ext(113)},
    {"Shift+F11", SDL_SCANCODE_F11, SDLK_F11, kShift, Ext(135)},
    // The navigation block and the keypad.
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, Ext(71)},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, Ext(72)},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, Ext(73)},
    {"End", SDL_SCANCODE_END, SDLK_END, 0, Ext(79)},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, Ext(80)},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, Ext(81)},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, Ext(82)},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, Ext(83)},
    {"Shift+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, kShift, Ext(kKeyRight)},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, kCtrl, Ext(115)},
    {"keypad 6, Num Lock off", SDL_SCANCODE_KP_6, SDLK_KP_6, 0, Ext(kKeyRight)},
    {"keypad 6, Num Lock on", SDL_SCANCODE_KP_6, SDLK_KP_6, kNum, Char('6')},
    {"keypad Shift+6, Num Lock on", SDL_SCANCODE_KP_6, SDLK_KP_6, kNum | kShift, Ext(kKeyRight)},
    {"keypad Shift+6, Num Lock off", SDL_SCANCODE_KP_6, SDLK_KP_6, kShift, Char('6')},
    {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, kNone},
    {"keypad period, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, Ext(83)},
    {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kNum, Char('+')},
    // The program's and the window's own.
    {"Ctrl+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, kCtrl, kBreak},
    {"Ctrl+Pause as Break", SDL_SCANCODE_PAUSE, SDLK_UNKNOWN, KMOD_RCTRL, kBreak},
    {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, kNone},
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, kFullscreen},
    {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, kFullscreen},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, kFullscreen},
    {"F11 with Num Lock", SDL_SCANCODE_F11, SDLK_F11, kNum, kFullscreen},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, kScreenshot},
    {"Alt+PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, kAlt, kScreenshot},
    // Keys without a code.
    {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift, kNone},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, kCaps, kNone},
    {"the Windows key", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, kNone},
    {"a with the Windows key", SDL_SCANCODE_A, SDLK_a, KMOD_LGUI, kNone},
    {"a letter outside ASCII", SDL_SCANCODE_SEMICOLON, 0xf6, 0, kNone},
};

TEST(KeyMap, EveryKeyOfTheTable) {
  for (const Case& c : kCases) {
    const KeyPress got = MapKey(c.scancode, c.sym, c.mod);
    // EXPECT_EQ rather than ASSERT_EQ lets the rows after a mismatch run too, so one run names
    // every key that a change to MapKey has moved.
    EXPECT_EQ(got, c.want) << c.name << ": got " << Show(got) << ", want " << Show(c.want);
  }
}

}  // namespace
}  // namespace kudlen::window
