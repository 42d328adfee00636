#include "platform/web/keymap.h"

#include "keyboard/pc_keyboard.h"

namespace kudlen::web {
namespace {

constexpr KeyPress kNothing{};
constexpr KeyPress Char(int code) { return {KeyPress::kCodes, CharacterKey(uint8_t(code))}; }

KeyPress Press(std::optional<KeyCodes> codes) {
  return codes ? KeyPress{KeyPress::kCodes, *codes} : kNothing;
}

// The keys of the PC keyboard's table by the name the browser gives them (KeyboardEvent.key): the
// navigation keys of their own block and the keypad's with Num Lock off, and the four keys whose
// codes change with a modifier.
struct NamedRow {
  std::string_view name;
  PcKey key;
};

constexpr NamedRow kNavigation[] = {
    {"Home", PcKey::kHome},      {"ArrowUp", PcKey::kUp},        {"PageUp", PcKey::kPageUp},
    {"ArrowLeft", PcKey::kLeft}, {"ArrowRight", PcKey::kRight},  {"End", PcKey::kEnd},
    {"ArrowDown", PcKey::kDown}, {"PageDown", PcKey::kPageDown}, {"Insert", PcKey::kInsert},
    {"Delete", PcKey::kDelete},
};
constexpr NamedRow kModified[] = {
    {"Enter", PcKey::kEnter},
    {"Escape", PcKey::kEsc},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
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

}  // namespace

KeyPress MapKey(const DomKey& k) {
  if (k.meta) return kNothing;
  const KeyShift shift = ShiftOf(k.shift, k.ctrl, k.alt);
  // Ctrl+Break: a PC keyboard's Pause key with Ctrl held, which browsers name "Cancel".
  if (k.code == "Pause" || k.key == "Cancel") return k.ctrl ? KeyPress{KeyPress::kBreak} : kNothing;
  if (int n = FunctionNumber(k.code)) {
    // F11 and F12 with a modifier are the browser's own (full screen, its tools).
    if (n >= 11 && shift != KeyShift::kPlain) return kNothing;
    return Press(PcKeyCodes(FunctionPcKey(n), shift));
  }
  for (const NamedRow& row : kNavigation) {
    if (k.key != row.name) continue;
    // With Ctrl or Alt these keys have codes of their own that the game never reads.
    return k.ctrl || k.alt ? kNothing : Press(PcKeyCodes(row.key, shift));
  }
  for (const NamedRow& row : kModified)
    if (k.key == row.name) return Press(PcKeyCodes(row.key, shift));
  if (k.key.size() != 1) return kNothing;
  const char c = k.key[0];
  if (c < ' ' || c > '~') return kNothing;
  if (k.alt) return kNothing;  // Alt+letter belongs to the browser's menus
  if (k.ctrl) {
    // Ctrl with a letter only: Ctrl with - or a digit is the browser's (its zoom, its tabs).
    const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return lower >= 'a' && lower <= 'z' ? Press(CharacterKeyCodes(lower, KeyShift::kCtrl))
                                        : kNothing;
  }
  return Char(c);
}

}  // namespace kudlen::web
