// Compiles the stroked font's source into LITT.CHR.
// Usage: kudlen-fontc SOURCE.txt OUT.CHR
//
// The source (assets/litt_font.txt) is line based:
//   # a comment (the first non-blank character is '#')
//   units_per_size 6          the header values, each once, before the first glyph
//   cap_height 12
//   descent 4
//   glyph A 11                a glyph: its character (or the word "space") and its advance
//     0,12 4,0 8,12           the glyph's strokes, one polyline a line, indented: grid points
//     1,9 7,9                 "x,y" joined in order; a single point is a dot
// Every printable character from space to '~' must have a glyph, and all but space strokes.
// Any fault is reported as "SOURCE:LINE: what" on standard error with exit code 1.
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "screen/stroke_font.h"

namespace {

// Turns the text source into a StrokeFont in two phases and writes out its serialized bytes.
// Compile goes line by line and gathers advances and polylines in a map keyed by character code;
// Finish then checks the set as a whole and cuts the polylines into single segments. The first
// fault throws a SourceError that unwinds to main, so a bad source stops the run before the output
// file is opened.
constexpr int kFirst = 32;
constexpr int kLast = 126;

struct SourceError {
  int line;
  std::string what;
};

// std::stoi stops quietly at the first character that is no digit, so the count it used is
// compared with the length: "12x" uses 2 of 3 and is refused. Overflow throws and also ends as
// nullopt.
std::optional<int> ParseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(s, &used);
  } catch (...) {
    return std::nullopt;
  }
  if (used != s.size()) return std::nullopt;
  return v;
}

std::string Describe(int c) {
  if (c == ' ') return "space";
  return std::string("'") + char(c) + "'";
}

struct SourceGlyph {
  int line = 0;
  int advance = 0;
  std::vector<std::vector<std::pair<int, int>>> polylines;
};

class Compiler {
 public:
  kudlen::StrokeFont Compile(std::istream& in) {
    std::string text;
    while (std::getline(in, text)) {
      ++line_;
      // std::getline leaves the '\r' of a CRLF file in place; kept, it would make a blank line
      // look like an unknown directive.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      const size_t start = text.find_first_not_of(" \t");
      if (start == std::string::npos || text[start] == '#') continue;
      if (start > 0)
        StrokeLine(text.substr(start));
      else
        Directive(text);
    }
    return Finish();
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw SourceError{line_, what}; }

  void Directive(const std::string& text) {
    std::istringstream fields(text);
    std::string word, a, b, extra;
    fields >> word >> a >> b >> extra;
    if (word == "glyph") {
      if (a.empty() || b.empty() || !extra.empty()) Fail("expected \"glyph CHARACTER ADVANCE\"");
      // The cast keeps bytes above 127 from turning negative where char is signed. A character of
      // several bytes has a size above 1 and becomes -1, so the range check refuses both.
      int c = a == "space" ? ' ' : a.size() == 1 ? (unsigned char)a[0] : -1;
      if (c < kFirst || c > kLast)
        Fail("\"" + a + "\" is not a printable character (write \"space\" for the space)");
      if (glyphs_.count(c)) Fail("second glyph for " + Describe(c));
      auto advance = ParseInt(b);
      if (!advance || *advance < 1 || *advance > 100)
        Fail("advance \"" + b + "\" of " + Describe(c) + " is not a number from 1 to 100");
      // The line is kept because Finish may find this glyph's faults long after reading has moved
      // on.
      glyphs_[c] = {line_, *advance, {}};
      current_ = c;
      return;
    }
    int* target = word == "units_per_size" ? &units_per_size_
                  : word == "cap_height"   ? &cap_height_
                  : word == "descent"      ? &descent_
                                           : nullptr;
    if (target == nullptr) Fail("unknown line \"" + word + "\" (strokes must be indented)");
    if (current_) Fail(word + " must come before the first glyph");
    // Unset values are -1, not 0, because 0 is a valid descent.
    if (*target >= 0) Fail("second " + word);
    auto value = ParseInt(a);
    // Two heights of at most 60 add up to 120, so every y that StrokeLine lets through fits the
    // int8_t of a stroke, as does an x of at most 100.
    if (!value || !b.empty() || *value < (target == &descent_ ? 0 : 1) || *value > 60)
      Fail("expected \"" + word + " NUMBER\" with a number from " +
           (target == &descent_ ? "0" : "1") + " to 60");
    *target = *value;
  }

  void StrokeLine(const std::string& text) {
    if (!current_) Fail("strokes before the first glyph");
    if (units_per_size_ < 0 || cap_height_ < 0 || descent_ < 0)
      Fail("units_per_size, cap_height and descent must all come before the first glyph");
    SourceGlyph& g = glyphs_[*current_];
    std::istringstream fields(text);
    std::vector<std::pair<int, int>> points;
    std::string point;
    while (fields >> point) {
      const size_t comma = point.find(',');
      auto x = ParseInt(point.substr(0, comma));
      // In "4,0,1" the part after the first comma is "0,1", which ParseInt refuses, so a point has
      // exactly two numbers.
      auto y = comma == std::string::npos ? std::nullopt : ParseInt(point.substr(comma + 1));
      if (!x || !y) Fail("\"" + point + "\" is not a point \"x,y\"");
      if (*x < 0 || *x > g.advance || *y < 0 || *y > cap_height_ + descent_)
        Fail("point " + point + " of " + Describe(*current_) + " lies outside x 0 to " +
             std::to_string(g.advance) + ", y 0 to " + std::to_string(cap_height_ + descent_));
      points.push_back({*x, *y});
    }
    g.polylines.push_back(points);
  }

  kudlen::StrokeFont Finish() {
    line_ = 0;
    if (units_per_size_ < 0 || cap_height_ < 0 || descent_ < 0)
      Fail("units_per_size, cap_height and descent must all be given");
    std::string missing;
    for (int c = kFirst; c <= kLast; ++c)
      if (!glyphs_.count(c)) missing += " " + Describe(c);
    if (!missing.empty()) Fail("no glyph for" + missing);
    kudlen::StrokeFont font;
    font.first = kFirst;
    font.units_per_size = uint8_t(units_per_size_);
    font.cap_height = uint8_t(cap_height_);
    font.descent = uint8_t(descent_);
    size_t total = 0;
    // After the check for missing glyphs the map holds exactly the codes 32 to 126 in rising
    // order, so the glyph of code c lands at index c - 32; 'A' (65) is at 33.
    for (auto& [c, source] : glyphs_) {
      line_ = source.line;
      kudlen::StrokeFont::Glyph g;
      g.advance = int8_t(source.advance);
      for (const auto& p : source.polylines) {
        // A dot becomes a segment of zero length, as the loop below needs two points. "0,12 4,0
        // 8,12" gives two segments, 0,12 to 4,0 and 4,0 to 8,12.
        if (p.size() == 1) g.strokes.push_back(Stroke(p[0], p[0]));
        for (size_t i = 1; i < p.size(); ++i) g.strokes.push_back(Stroke(p[i - 1], p[i]));
      }
      if (g.strokes.empty() && c != ' ') Fail(Describe(c) + " has no strokes");
      if (g.strokes.size() > 255) Fail(Describe(c) + " has more than 255 strokes");
      total += g.strokes.size();
      font.glyphs.push_back(std::move(g));
    }
    line_ = 0;
    if (total > 65535) Fail("more than 65535 strokes in all");
    return font;
  }

  static kudlen::StrokeFont::Stroke Stroke(std::pair<int, int> a, std::pair<int, int> b) {
    return {int8_t(a.first), int8_t(a.second), int8_t(b.first), int8_t(b.second)};
  }

  int line_ = 0;
  // -1 means not given yet.
  int units_per_size_ = -1, cap_height_ = -1, descent_ = -1;
  // Empty until the first glyph line; once set, it also closes the header to further values.
  std::optional<int> current_;
  std::map<int, SourceGlyph> glyphs_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kudlen-fontc SOURCE.txt OUT.CHR\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "kudlen-fontc: cannot read %s\n", argv[1]);
    return 1;
  }
  kudlen::StrokeFont font;
  try {
    font = Compiler().Compile(in);
  } catch (const SourceError& e) {
    if (e.line > 0)
      std::fprintf(stderr, "%s:%d: %s\n", argv[1], e.line, e.what.c_str());
    else
      std::fprintf(stderr, "%s: %s\n", argv[1], e.what.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes = font.Serialize();
  // Checked before the output is opened, so a mismatch leaves an existing file as it was.
  if (kudlen::StrokeFont::Parse(bytes) != font) {
    std::fprintf(stderr, "kudlen-fontc: the compiled font does not read back\n");
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so a full disk may show only here; the stream is therefore tested
  // afterwards, and a partial file is removed.
  out.close();
  if (!out) {
    std::fprintf(stderr, "kudlen-fontc: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
