/*
 * Finds a variable by scanning environ from the start, so the first matching entry wins.
 */
#include "files/environment.h"

#include <strings.h>

#include <cstring>

extern char** environ;

namespace kudlen {

std::optional<std::string> LookupEnv(std::string_view name) {
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Equal lengths are required, so PATH cannot match PATHEXT.
    if (!eq || size_t(eq - *e) != name.size()) continue;
    if (strncasecmp(*e, name.data(), name.size()) == 0) return std::string(eq + 1);
  }
  return std::nullopt;
}

}  // namespace kudlen
