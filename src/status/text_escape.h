// Texts from outside (a folder's name) made safe to show: a terminal gets no control character
// it would act on, and JSON gets valid UTF-8.
#pragma once

#include <string>

namespace kudlen::status {

// `text` with each control character (below 0x20, and 0x7F) written as \xHH.
std::string Printable(const std::string& text);
// `text` as the inside of a JSON string: valid UTF-8 sequences as they are, each byte of an
// invalid one as U+FFFD, quotes and backslashes escaped, control characters as \u00HH.
std::string JsonEscaped(const std::string& text);

}  // namespace kudlen::status
