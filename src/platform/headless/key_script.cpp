/*
 * Turns the text of a key script into ScriptedKey values. ParseKeyList cuts the list at its commas
 * and gives each item to ParseKey, which takes off an "@" time and then looks up the rest as a
 * name, a single character or a number.
 */
#include "platform/headless/key_script.h"

#include <charconv>
#include <map>

namespace kudlen::headless {
namespace {

ScriptedKey Plain(int code) { return {uint8_t(code), 0, false, {}}; }
ScriptedKey Extended(int second) { return {0, uint8_t(second), false, {}}; }

// Built at the first call and never freed, so the reference stays valid. std::less<> lets find
// take a string_view without making a string.
const std::map<std::string, ScriptedKey, std::less<>>& Names() {
  static const auto* names = [] {
    auto* m = new std::map<std::string, ScriptedKey, std::less<>>{
        {"enter", Plain(13)},
        {"esc", Plain(27)},
        {"space", Plain(32)},
        {"tab", Plain(9)},
        {"backspace", Plain(8)},
        {"comma", Plain(44)},
        {"left", Extended(75)},
        {"right", Extended(77)},
        {"up", Extended(72)},
        {"down", Extended(80)},
        {"home", Extended(71)},
        {"end", Extended(79)},
        {"pgup", Extended(73)},
        {"pgdn", Extended(81)},
        {"ins", Extended(82)},
        {"del", Extended(83)},
        {"f11", Extended(133)},
        {"f12", Extended(134)},
        {"ctrl+break", {0, 0, true, {}}},
    };
    // F1 to F10 give second codes 59 to 68, and with Alt 104 to 113.
    for (int n = 1; n <= 10; ++n) {
      (*m)["f" + std::to_string(n)] = Extended(58 + n);
      (*m)["alt+f" + std::to_string(n)] = Extended(103 + n);
    }
    return m;
  }();
  return *names;
}

// The whole text must be a number, so "12x" fails. A minus sign passes, which is why callers check
// the range.
std::optional<int> Number(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<ScriptedKey> ParseKey(std::string_view text) {
  std::optional<int64_t> at;
  // An "@" in first place is the key itself: "@" is that character, and "@@500" presses it at 500
  // ms.
  if (size_t amp = text.rfind('@'); amp != std::string_view::npos && amp > 0) {
    std::optional<int> ms = Number(text.substr(amp + 1));
    if (!ms || *ms < 0) return std::nullopt;
    at = *ms;
    text = text.substr(0, amp);
  }
  // The order decides what digits mean: "5" is the character 5 (code 53), while "13" is code 13,
  // and code 5 has to be written "05".
  std::optional<ScriptedKey> key;
  if (auto it = Names().find(text); it != Names().end()) {
    key = it->second;
  } else if (text.size() == 1 && text[0] > 32 && text[0] < 127 && text[0] != ',') {
    key = Plain(static_cast<unsigned char>(text[0]));
  } else if (text.starts_with("0:")) {
    if (std::optional<int> v = Number(text.substr(2)); v && *v >= 0 && *v <= 255)
      key = Extended(*v);
  } else if (std::optional<int> v = Number(text); v && *v >= 0 && *v <= 255) {
    key = Plain(*v);
  }
  if (key) key->at_ms = at;
  return key;
}

std::optional<std::vector<ScriptedKey>> ParseKeyList(std::string_view list, std::string* error) {
  std::vector<ScriptedKey> keys;
  // An empty list is valid and has no keys, but an empty item, as after the comma in "enter,", is
  // malformed.
  if (list.empty()) return keys;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string_view item =
        list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    std::optional<ScriptedKey> key = ParseKey(item);
    if (!key) {
      if (error) *error = "malformed key \"" + std::string(item) + "\"";
      return std::nullopt;
    }
    keys.push_back(*key);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return keys;
}

}  // namespace kudlen::headless
