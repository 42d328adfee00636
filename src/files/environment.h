// The process environment, looked up as the game expects: names match without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kudlen {

std::optional<std::string> LookupEnv(std::string_view name);

}  // namespace kudlen
