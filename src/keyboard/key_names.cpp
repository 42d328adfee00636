/*
 * Translates between key text and key codes, with one name table serving both directions.
 * ParseKeyList cuts its text at commas and hands each piece to ParseKey, which takes off the
 * moment and then tries a table name, a single character, "0:" with a second code, and a decimal
 * code. KeyName looks in the table first and otherwise writes one of the other forms.
 */
#include "keyboard/key_names.h"

#include <charconv>
#include <map>

namespace kudlen {
namespace {

ScriptedKey Plain(int code) { return {CharacterKey(uint8_t(code)), false, {}}; }
ScriptedKey Extended(int second) { return {ExtendedKey(uint8_t(second)), false, {}}; }

// The map is never deleted, so a thread still naming keys while the program exits finds it whole.
// std::less<> lets a string_view be looked up without making a string.
const std::map<std::string, ScriptedKey, std::less<>>& Names() {
  static const auto* names = [] {
    auto* m = new std::map<std::string, ScriptedKey, std::less<>>{
        {"enter", Plain(kKeyEnter)},
        {"esc", Plain(kKeyEsc)},
        {"space", Plain(kKeySpace)},
        {"tab", Plain(kKeyTab)},
        {"backspace", Plain(kKeyBackspace)},
        {"comma", Plain(kKeyComma)},
        {"left", Extended(kKeyLeft)},
        {"right", Extended(kKeyRight)},
        {"up", Extended(kKeyUp)},
        {"down", Extended(kKeyDown)},
        {"home", Extended(kKeyHome)},
        {"end", Extended(kKeyEnd)},
        {"pgup", Extended(kKeyPageUp)},
        {"pgdn", Extended(kKeyPageDown)},
        {"ins", Extended(kKeyInsert)},
        {"del", Extended(kKeyDelete)},
        {"f11", Extended(kKeyF11)},
        {"f12", Extended(kKeyF12)},
        {"ctrl+break", {{}, true, {}}},
    };
    for (int n = 1; n <= 10; ++n) {
      (*m)["f" + std::to_string(n)] = Extended(FunctionKey(n));
      (*m)["alt+f" + std::to_string(n)] = Extended(AltFunctionKey(n));
    }
    return m;
  }();
  return *names;
}

// Built while the program starts, before any thread: the window's signal thread names the break
// it records while the game's thread names the keys it is pressed.
[[maybe_unused]] const auto& kNamesBuiltAtStart = Names();

template <typename T = int>
std::optional<T> Number(std::string_view s) {
  T v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be the number: "12x", an empty text and a value too large for T all give
  // nothing. A minus sign is read, so callers check the range.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

Result<ScriptedKey> ParseKey(std::string_view text) {
  const Failure malformed{"malformed key \"" + std::string(text) + "\""};
  std::optional<int64_t> at;
  // The last "@" splits off the moment, and one at the very start is the key itself: "@@1500" is
  // the "@" key at 1500.
  if (size_t amp = text.rfind('@'); amp != std::string_view::npos && amp > 0) {
    // A moment of any length a recording may reach (a window left open for weeks).
    std::optional<int64_t> ms = Number<int64_t>(text.substr(amp + 1));
    if (!ms || *ms < 0) return malformed;
    at = *ms;
    text = text.substr(0, amp);
  }
  std::optional<ScriptedKey> key;
  if (auto it = Names().find(text); it != Names().end()) {
    key = it->second;
  } else if (text.size() == 1 && text[0] > 32 && text[0] < 127 && text[0] != ',') {
    key = Plain(static_cast<unsigned char>(text[0]));
  } else if (text.starts_with("0:")) {
    if (std::optional<int> v = Number(text.substr(2)); v && *v >= 0 && *v <= 255)
      key = Extended(*v);
  } else if (std::optional<int> v = Number(text); v && *v >= 0 && *v <= 255) {
    // Single digits were taken as characters above, so "5" is code 53 while "05" is code 5.
    key = Plain(*v);
  }
  if (!key) return malformed;
  key->at_ms = at;
  return *key;
}

std::string KeyName(const ScriptedKey& key) {
  for (const auto& [name, named] : Names()) {
    // is_break must match too, as ctrl+break has the same zero codes as "0:0".
    if (named.codes == key.codes && named.is_break == key.is_break) return name;
  }
  const uint8_t code = key.codes.code;
  if (code == 0) return "0:" + std::to_string(key.codes.second);
  if (code > 32 && code < 127 && code != ',') return std::string(1, char(code));
  // Two digits at least: a single digit is that digit's character.
  return (code < 10 ? "0" : "") + std::to_string(code);
}

Result<std::vector<ScriptedKey>> ParseKeyList(std::string_view list) {
  std::vector<ScriptedKey> keys;
  // Only a wholly empty list means no keys; the empty piece after the comma in "enter," is
  // malformed.
  if (list.empty()) return keys;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string_view item =
        list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    Result<ScriptedKey> key = ParseKey(item);
    if (!key) return Failure{key.reason()};
    keys.push_back(*key);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return keys;
}

}  // namespace kudlen
