#include "platform/web/keymap.h"

namespace kudlen::web {
namespace {

constexpr KeyPress Char(int code) { return {KeyPress::kCodes, CharacterKey(uint8_t(code))}; }
constexpr KeyPress Ext(uint8_t second) { return {KeyPress::kCodes, ExtendedKey(second)}; }
constexpr KeyPress kNothing{};

// The navigation keys by the name the browser gives them, both the keys of their own block and
// the keypad's with Num Lock off.
struct NavigationRow {
  std::string_view name;
  uint8_t second;
};

constexpr NavigationRow kNavigation[] = {
    {"Home", kKeyHome},      {"ArrowUp", kKeyUp},        {"PageUp", kKeyPageUp},
    {"ArrowLeft", kKeyLeft}, {"ArrowRight", kKeyRight},  {"End", kKeyEnd},
    {"ArrowDown", kKeyDown}, {"PageDown", kKeyPageDown}, {"Insert", kKeyInsert},
    {"Delete", kKeyDelete},
};

// F1 to F12 by their number, n from 1 to 12, or 0.
int FunctionNumber(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

KeyPress FunctionKeyPress(int n, const DomKey& k) {
  if (n == 11 || n == 12) {
    if (k.shift || k.ctrl || k.alt) return kNothing;  // the browser's own (full screen, tools)
    return Ext(n == 11 ? kKeyF11 : kKeyF12);
  }
  if (k.alt) return Ext(AltFunctionKey(n));
  if (k.ctrl) return Ext(CtrlFunctionKey(n));
  if (k.shift) return Ext(ShiftFunctionKey(n));
  return Ext(FunctionKey(n));
}

}  // namespace

KeyPress MapKey(const DomKey& k) {
  if (k.meta) return kNothing;
  // Ctrl+Break: a PC keyboard's Pause key with Ctrl held, which browsers name "Cancel".
  if (k.code == "Pause" || k.key == "Cancel") return k.ctrl ? KeyPress{KeyPress::kBreak} : kNothing;
  if (int n = FunctionNumber(k.code)) return FunctionKeyPress(n, k);
  for (const NavigationRow& row : kNavigation) {
    if (k.key != row.name) continue;
    // With Ctrl or Alt these keys have codes of their own that the game never reads.
    return k.ctrl || k.alt ? kNothing : Ext(row.second);
  }
  if (k.key == "Enter") return Char(k.ctrl ? 10 : kKeyEnter);
  if (k.key == "Escape") return k.alt ? Ext(1) : Char(kKeyEsc);
  if (k.key == "Backspace") return k.alt ? Ext(14) : Char(k.ctrl ? 127 : kKeyBackspace);
  if (k.key == "Tab") return k.shift && !k.ctrl && !k.alt ? Ext(15) : Char(kKeyTab);
  if (k.key.size() != 1) return kNothing;
  const char c = k.key[0];
  if (c < ' ' || c > '~') return kNothing;
  if (k.alt) return kNothing;  // Alt+letter belongs to the browser's menus
  if (k.ctrl) {
    const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return lower >= 'a' && lower <= 'z' ? Char(lower - 'a' + 1) : kNothing;
  }
  return Char(c);
}

}  // namespace kudlen::web
