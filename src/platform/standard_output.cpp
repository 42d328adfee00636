/*
 * Writes text by its length, flushing at once so nothing stays buffered.
 */
#include <cstdio>

#include "platform/services.h"

namespace kudlen {

void WriteToStandardOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace kudlen
