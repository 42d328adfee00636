/*
 * Escapes text byte by byte for a terminal or for JSON. Printable rewrites control characters
 * alone, while JsonEscaped also checks each UTF-8 sequence and replaces the bytes that belong to
 * none.
 */
#include "status/text_escape.h"

#include <cstdio>

namespace kudlen::status {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string Hex(const char* format, unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, format, unsigned(c));
  return text;
}

// The length of the valid UTF-8 sequence at `i`, or 0 when none starts there.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  size_t n;
  unsigned min;
  if (c < 0x80) return 1;
  // 0xc0 and 0xc1 could only start overlong forms, so they are refused here.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, min = 0x80;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, min = 0x800;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // Keeps the payload bits of the first byte: five for n = 2, four for 3, three for 4.
  unsigned code = c & (0x7f >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((at(i + k) & 0xc0) != 0x80) return 0;
    code = code << 6 | (at(i + k) & 0x3f);
  }
  // Refuses overlong forms (e0 80 80 gives 0, below 0x800), values past the Unicode range and
  // surrogates.
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (IsControl(static_cast<unsigned char>(c))) {
      out += Hex("\\x%02x", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

std::string JsonEscaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\\ufffd";
      // Moves on by one byte only, so a valid character after a broken sequence is kept: e2 82 41
      // gives two replacements, then "A".
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (IsControl(c)) {
      out += Hex("\\u%04x", c);
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

}  // namespace kudlen::status
