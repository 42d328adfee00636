// The web build's own pieces that run natively too: the browser's keys as PC key codes.
#include <gtest/gtest.h>

#include <vector>

#include "keyboard/key_codes.h"
#include "platform/web/keymap.h"

namespace kudlen::web {
namespace {

struct KeyCase {
  DomKey key;
  KeyPress want;
};

constexpr KeyPress Codes(KeyCodes c) { return {KeyPress::kCodes, c}; }
constexpr KeyPress kNone{};

TEST(WebKeyMap, GivesThePcCodes) {
  const KeyCase cases[] = {
      {{"Enter", "Enter"}, Codes(CharacterKey(kKeyEnter))},
      {{"NumpadEnter", "Enter"}, Codes(CharacterKey(kKeyEnter))},
      {{"Escape", "Escape"}, Codes(CharacterKey(kKeyEsc))},
      {{"Space", " "}, Codes(CharacterKey(kKeySpace))},
      {{"KeyN", "n"}, Codes(CharacterKey(kKeySmallN))},
      {{"KeyN", "N", true}, Codes(CharacterKey(kKeyCapitalN))},
      {{"KeyN", "n", false, true}, Codes(CharacterKey(14))},  // Ctrl+N
      {{"ArrowLeft", "ArrowLeft"}, Codes(ExtendedKey(kKeyLeft))},
      {{"ArrowRight", "ArrowRight", true}, Codes(ExtendedKey(kKeyRight))},
      {{"F1", "F1"}, Codes(ExtendedKey(FunctionKey(1)))},
      {{"F1", "F1", true}, Codes(ExtendedKey(ShiftFunctionKey(1)))},
      {{"F7", "F7", false, false, true}, Codes(ExtendedKey(AltFunctionKey(7)))},  // n's code
      {{"F12", "F12"}, Codes(ExtendedKey(kKeyF12))},
      // The keypad: its digits with Num Lock on, the arrows and the rest with it off.
      {{"Numpad4", "4"}, Codes(CharacterKey('4'))},
      {{"Numpad4", "ArrowLeft"}, Codes(ExtendedKey(kKeyLeft))},
      {{"Numpad5", "Clear"}, kNone},
      {{"Backspace", "Backspace"}, Codes(CharacterKey(kKeyBackspace))},
      {{"Tab", "Tab", true}, Codes(ExtendedKey(kKeyShiftTab))},
      // A layout's own characters come as the browser types them.
      {{"Semicolon", "\xc3\xb6"}, kNone},
      {{"Digit2", "@", true}, Codes(CharacterKey('@'))},
      // Keys that are not the game's.
      {{"ShiftLeft", "Shift", true}, kNone},
      {{"KeyR", "r", false, false, false, true}, kNone},  // the system's shortcuts
      {{"ArrowLeft", "ArrowLeft", false, true}, kNone},
      {{"Pause", "Pause"}, kNone},
      {{"Pause", "Cancel", false, true}, {KeyPress::kBreak}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(MapKey(c.key), c.want) << c.key.code << " / " << c.key.key;
  }
}

}  // namespace
}  // namespace kudlen::web
