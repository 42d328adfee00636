// The status renderers' one way of formatting a short text with numbers.
#pragma once

#include <cstdio>
#include <string>

namespace kudlen::status {

// snprintf into a string; the texts here are short lines, cut at 511 characters.
std::string Printf(const char* format, auto... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace kudlen::status
