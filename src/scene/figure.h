// A figure is a fixed table of drawing steps; one small interpreter draws it, with an offset where
// the same figure stands elsewhere (the dog by the kennel is the dog at home moved 150 pixels
// left).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "screen/screen.h"

namespace kudlen::scene {

enum class Op : uint8_t {
  kColor,        // SetColor(a)
  kFill,         // the checker fill in colour a
  kBar,          // Bar(a, b, c, d)
  kPieSlice,     // PieSlice(a, b, c, d, e)
  kSector,       // Sector(a, b, c, d, e, f)
  kCircle,       // Circle(a, b, c)
  kArc,          // Arc(a, b, c, d, e)
  kFillEllipse,  // FillEllipse(a, b, c, d)
  kFillPoly,     // FillPoly(points)
  kLine,         // Line(a, b, c, d)
  kPutPixel,     // PutPixel(a, b, c)
};

struct Step {
  Op op;
  int16_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  std::span<const Point> points = {};
};

constexpr Step Color(int c) { return {Op::kColor, int16_t(c)}; }
constexpr Step Fill(int c) { return {Op::kFill, int16_t(c)}; }
constexpr Step Bar(int x1, int y1, int x2, int y2) {
  return {Op::kBar, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}
constexpr Step PieSlice(int x, int y, int a0, int a1, int r) {
  return {Op::kPieSlice, int16_t(x), int16_t(y), int16_t(a0), int16_t(a1), int16_t(r)};
}
constexpr Step Sector(int x, int y, int a0, int a1, int rx, int ry) {
  return {Op::kSector, int16_t(x), int16_t(y), int16_t(a0), int16_t(a1), int16_t(rx), int16_t(ry)};
}
constexpr Step Circle(int x, int y, int r) {
  return {Op::kCircle, int16_t(x), int16_t(y), int16_t(r)};
}
constexpr Step Arc(int x, int y, int a0, int a1, int r) {
  return {Op::kArc, int16_t(x), int16_t(y), int16_t(a0), int16_t(a1), int16_t(r)};
}
constexpr Step FillEllipse(int x, int y, int rx, int ry) {
  return {Op::kFillEllipse, int16_t(x), int16_t(y), int16_t(rx), int16_t(ry)};
}
constexpr Step FillPoly(std::span<const Point> points) {
  return {Op::kFillPoly, 0, 0, 0, 0, 0, 0, points};
}
constexpr Step Line(int x1, int y1, int x2, int y2) {
  return {Op::kLine, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}
constexpr Step PutPixel(int x, int y, int c) {
  return {Op::kPutPixel, int16_t(x), int16_t(y), int16_t(c)};
}

// A text of a fixed table: its colour, then the text with its top-left corner at (x, y), in the
// text style in force.
struct Text {
  int16_t x, y;
  int16_t color;
  std::string_view text;
};

// Draws the steps in order, every x moved by dx and every y by dy.
void Draw(Screen& screen, std::span<const Step> steps, int dx = 0, int dy = 0);
void Draw(Screen& screen, const Step& step, int dx = 0, int dy = 0);

// Writes the texts in order, each in its own colour.
void Write(Screen& screen, std::span<const Text> texts);

}  // namespace kudlen::scene
