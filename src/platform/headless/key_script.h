// The scripted keys of kudlen-replay: "enter,right@1500,0:59,ctrl+break".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kudlen::headless {

struct ScriptedKey {
  uint8_t code = 0;              // the character code, or 0 for an extended key
  uint8_t second = 0;            // an extended key's second code
  bool is_break = false;         // Ctrl+Break
  std::optional<int64_t> at_ms;  // pressed at this virtual moment; else when the game next waits
};

// Parses one key name; nullopt when it is not one.
std::optional<ScriptedKey> ParseKey(std::string_view text);
// Parses a comma-separated list; on a malformed key gives nullopt and names it in `error`.
std::optional<std::vector<ScriptedKey>> ParseKeyList(std::string_view list, std::string* error);

}  // namespace kudlen::headless
