// The keys by name, as kudlen-replay's --keys and a recorded game write them:
// "enter,right@1500,0:59,ctrl+break". Every front end and tool that names a key uses these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "keyboard/key_codes.h"

namespace kudlen {

struct ScriptedKey {
  KeyCodes codes;                // as the keyboard gives them
  bool is_break = false;         // Ctrl+Break instead of a key
  std::optional<int64_t> at_ms;  // pressed at this virtual moment; else when the game next waits
};

// Parses one key name, with its "@MS" when it has one; fails with "malformed key \"TEXT\"".
Result<ScriptedKey> ParseKey(std::string_view text);
// The name ParseKey reads back as this key (without its moment): "enter", "right", "x", "0:133".
std::string KeyName(const ScriptedKey& key);
// Parses a comma-separated list; fails at the first malformed key, naming it.
Result<std::vector<ScriptedKey>> ParseKeyList(std::string_view list);

}  // namespace kudlen
