#include "platform/terminal/terminal_keys.h"

#include <optional>

#include "keyboard/pc_keyboard.h"

namespace kudlen::terminal {
namespace {

// The sequences of xterm and its kin (and the Linux console's F1), after the Esc.
struct Sequence {
  std::string_view bytes;
  PcKey key;
  KeyShift shift = KeyShift::kPlain;
};
constexpr Sequence kSequences[] = {
    {"[A", PcKey::kUp},
    {"[B", PcKey::kDown},
    {"[C", PcKey::kRight},
    {"[D", PcKey::kLeft},
    {"OA", PcKey::kUp},
    {"OB", PcKey::kDown},
    {"OC", PcKey::kRight},
    {"OD", PcKey::kLeft},
    {"[H", PcKey::kHome},
    {"[F", PcKey::kEnd},
    {"OH", PcKey::kHome},
    {"OF", PcKey::kEnd},
    {"[1~", PcKey::kHome},
    {"[4~", PcKey::kEnd},
    {"[2~", PcKey::kInsert},
    {"[3~", PcKey::kDelete},
    {"[5~", PcKey::kPageUp},
    {"[6~", PcKey::kPageDown},
    {"OP", PcKey::kF1},
    {"OQ", PcKey::kF2},
    {"OR", PcKey::kF3},
    {"OS", PcKey::kF4},
    {"[11~", PcKey::kF1},
    {"[12~", PcKey::kF2},
    {"[13~", PcKey::kF3},
    {"[14~", PcKey::kF4},
    {"[[A", PcKey::kF1},
    {"[15~", PcKey::kF5},
    {"[17~", PcKey::kF6},
    {"[18~", PcKey::kF7},
    {"[19~", PcKey::kF8},
    {"[20~", PcKey::kF9},
    {"[21~", PcKey::kF10},
    {"[23~", PcKey::kF11},
    {"[24~", PcKey::kF12},
    {"[1;5C", PcKey::kRight, KeyShift::kCtrl},
    {"[1;5D", PcKey::kLeft, KeyShift::kCtrl},
};

// A sequence ends at a letter or "~" after "[" or "O" (and the parameters).
bool Complete(std::string_view s) {
  if (s.size() < 2) return false;
  if (s[0] == 'O') return true;
  if (s[0] != '[') return true;
  if (s.size() == 2 && s[1] == '[') return false;  // "[[A": the Linux console's F1
  const char last = s.back();
  return (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z') || last == '~';
}

std::optional<KeyPress> Codes(std::optional<KeyCodes> codes) {
  if (!codes) return std::nullopt;
  return KeyPress{KeyPress::kCodes, *codes};
}

// One byte on its own: a character, Enter, Backspace, Tab, Ctrl and a letter, the break.
std::optional<KeyPress> Byte(unsigned char b) {
  if (b == 3) return KeyPress{KeyPress::kBreak, {}};
  if (b == '\r' || b == '\n') return Codes(PcKeyCodes(PcKey::kEnter, KeyShift::kPlain));
  if (b == '\t') return Codes(PcKeyCodes(PcKey::kTab, KeyShift::kPlain));
  if (b == 127 || b == 8) return Codes(PcKeyCodes(PcKey::kBackspace, KeyShift::kPlain));
  if (b >= 1 && b <= 26) return Codes(CharacterKeyCodes(char('a' + b - 1), KeyShift::kCtrl));
  if (b >= 32 && b < 127) return Codes(KeyCodes{b, 0});
  return std::nullopt;  // other control bytes and the bytes of characters beyond ASCII
}

}  // namespace

std::vector<KeyPress> KeyReader::Feed(std::string_view bytes) {
  std::vector<KeyPress> keys;
  for (const char c : bytes) {
    if (held_.empty()) {
      if (c == '\033') {
        held_ = c;
      } else if (std::optional<KeyPress> key = Byte(uint8_t(c))) {
        keys.push_back(*key);
      }
      continue;
    }
    if (held_.size() == 1 && c == '\033') {
      keys.push_back(*Codes(PcKeyCodes(PcKey::kEsc, KeyShift::kPlain)));  // Esc, then Esc again
      continue;
    }
    if (held_.size() == 1 && c != '[' && c != 'O') {
      // Alt and a character (Esc before it), or Esc and a character typed fast: Esc, then it.
      held_.clear();
      keys.push_back(*Codes(PcKeyCodes(PcKey::kEsc, KeyShift::kPlain)));
      if (std::optional<KeyPress> key = Byte(uint8_t(c))) keys.push_back(*key);
      continue;
    }
    held_ += c;
    const std::string_view sequence = std::string_view(held_).substr(1);
    if (!Complete(sequence)) continue;
    for (const Sequence& s : kSequences)
      if (s.bytes == sequence) {
        if (std::optional<KeyPress> key = Codes(PcKeyCodes(s.key, s.shift))) keys.push_back(*key);
        break;
      }
    held_.clear();  // a sequence not in the table gives nothing
  }
  return keys;
}

std::vector<KeyPress> KeyReader::Flush() {
  std::vector<KeyPress> keys;
  if (held_ == "\033") keys.push_back(*Codes(PcKeyCodes(PcKey::kEsc, KeyShift::kPlain)));
  held_.clear();
  return keys;
}

}  // namespace kudlen::terminal
