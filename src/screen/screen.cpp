#include "screen/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "screen/bitmap_font.h"
#include "files/word_files.h"

namespace kudlen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A direction from an ellipse's centre in the ellipse's own round coordinates (u right, v up):
// the offset (dx, dy) on the screen scaled by the other radius, so that the angles of the arc's
// ends are parametric angles. Where that is no direction (the centre, or an ellipse flat to a
// line), the angle is 0, or 180 left of the centre of a flat ellipse.
struct Direction {
  int64_t u, v;
  // 0 for angles 0 <= t < 180, 1 for 180 <= t < 360.
  int Half() const { return v > 0 || (v == 0 && u >= 0) ? 0 : 1; }
};

Direction DirectionOf(int dx, int dy, int rx, int ry) {
  const Direction d{int64_t(dx) * ry, -int64_t(dy) * rx};
  if (d.u == 0 && d.v == 0) return {dx < 0 ? -1 : 1, 0};
  return d;
}

// The direction of each whole degree, to 30 bits. Only the multiples of 45 degrees have lattice
// points exactly on them (no other whole degree has a rational tangent); there the table is exact.
struct DegreeTable {
  Direction d[360];
  DegreeTable() {
    for (int a = 0; a < 360; ++a)
      d[a] = {std::llround(std::cos(a * kPi / 180) * (1 << 30)),
              std::llround(std::sin(a * kPi / 180) * (1 << 30))};
  }
};
const Direction& DegreeDirection(int a) {
  static const DegreeTable table;
  return table.d[a];
}

// Whether angle t (degrees, 0 <= t < 360) lies on the arc from a0 to a1 counter-clockwise, both
// ends included. Equal angles (after reduction) mean the whole circle, so 0..360 and 360..360 are
// full. Angles are compared by which half turn they lie in and then by the sign of a cross
// product: whole numbers only, no trigonometry per pixel.
struct AngleRange {
  int a0, a1;
  bool full;
  Direction b0, b1;
  AngleRange(int from, int to) {
    a0 = ((from % 360) + 360) % 360;
    a1 = ((to % 360) + 360) % 360;
    full = a0 == a1;
    b0 = DegreeDirection(a0);
    b1 = DegreeDirection(a1);
  }
  // Whether t(d) >= t(b), or with `at_most` t(d) <= t(b).
  static bool Compare(const Direction& d, const Direction& b, bool at_most) {
    const int hd = d.Half(), hb = b.Half();
    if (hd != hb) return at_most ? hd < hb : hd > hb;
    const int64_t cross = b.u * d.v - b.v * d.u;  // > 0: d lies counter-clockwise of b
    return at_most ? cross <= 0 : cross >= 0;
  }
  bool Contains(const Direction& d) const {
    if (full) return true;
    const bool after_start = Compare(d, b0, false), before_end = Compare(d, b1, true);
    return a0 < a1 ? after_start && before_end : after_start || before_end;
  }
};

// The rounded half-width of an ellipse's row dy (-ry..ry): the row spans x - w .. x + w; -1
// outside the ellipse.
int HalfWidth(int dy, int rx, int ry) {
  if (dy < -ry || dy > ry) return -1;
  double f = ry == 0 ? 1.0 : 1.0 - double(dy) * dy / (double(ry) * ry);
  return int(std::floor(rx * std::sqrt(std::max(0.0, f)) + 0.5));
}

}  // namespace

void Screen::SetTextStyle(int font, int /*direction*/, int size) {
  if (font == kStrokeFont && LoadedStrokeFont() == nullptr) {
    font = kBitmapFont;
    size = 1;
  }
  font_ = font;
  size_ = std::max(1, size);
}

const StrokeFont* Screen::LoadedStrokeFont() {
  if (!stroke_font_tried_) {
    stroke_font_tried_ = true;
    // Names ignore letter case, as for every file of the game.
    stroke_font_ = StrokeFont::Load(font_dir_ + "/" + ResolveName(font_dir_, "LITT.CHR"));
  }
  return stroke_font_ ? &*stroke_font_ : nullptr;
}

// A row of the checker fill: whole 8-byte words of the two phases of the row, no test per pixel.
void Screen::FillSpan(int y, int x1, int x2) {
  if (y < 0 || y >= kHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  int n = x2 - x1 + 1;
  if (n <= 0) return;
  uint8_t* p = &pixels_[y * kWidth + x1];
  // phase[k]: the pattern starting at a pixel with x + y of parity k, little end first.
  const uint64_t even = uint64_t(fill_) * 0x0001000100010001u;
  const uint64_t phase[2] = {even, even << 8};
  const int first = (x1 + y) & 1;
  if (n < 8) {
    for (int i = 0; i < n; ++i) p[i] = uint8_t(phase[(first + i) & 1]);
    return;
  }
  const uint64_t word = phase[first];
  const int words = n / 8;
  for (int i = 0; i < words; ++i) std::memcpy(p + 8 * i, &word, 8);
  // The last word ends at the span's end; it may overlap the one before, in the same pattern.
  std::memcpy(p + n - 8, &phase[(first + n) & 1], 8);
}

// A row of pixels in one colour, clipped.
void Screen::ColorSpan(int y, int x1, int x2, int c) {
  if (y < 0 || y >= kHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  if (x1 <= x2) std::memset(&pixels_[y * kWidth + x1], c, size_t(x2 - x1 + 1));
}

void Screen::Bar(int x1, int y1, int x2, int y2) {
  ++generation_;
  Log(DrawCall::Op::kBar, {x1, y1, x2, y2});
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, kHeight - 1);
  for (int y = y1; y <= y2; ++y) FillSpan(y, x1, x2);
}

void Screen::Line(int x1, int y1, int x2, int y2) {
  ++generation_;
  Log(DrawCall::Op::kLine, {x1, y1, x2, y2});
  DrawLine(x1, y1, x2, y2);
}

void Screen::DrawLine(int x1, int y1, int x2, int y2) {
  if (y1 == y2) return ColorSpan(y1, std::min(x1, x2), std::max(x1, x2), color_);
  const bool inside = x1 >= 0 && x1 < kWidth && x2 >= 0 && x2 < kWidth && y1 >= 0 &&
                      y1 < kHeight && y2 >= 0 && y2 < kHeight;
  if (x1 == x2 && inside) {
    for (int y = std::min(y1, y2), end = std::max(y1, y2); y <= end; ++y)
      pixels_[y * kWidth + x1] = uint8_t(color_);
    return;
  }
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (inside)
      pixels_[y1 * kWidth + x1] = uint8_t(color_);
    else
      Plot(x1, y1, color_);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Screen::PutPixel(int x, int y, int c) {
  ++generation_;
  Log(DrawCall::Op::kPutPixel, {x, y, c});
  Plot(x, y, c & 15);
}

// Every elliptic shape: the region of the ellipse (row spans of rounded half-widths), limited to
// the angles a0..a1. `fill` paints the region with the checker fill; the outline is the region's
// edge (its pixels with a neighbour outside the full ellipse) within the angles, in the drawing
// colour, plus the two radii to the arc's ends when `radii` is asked and the arc is not whole.
void Screen::EllipseShape(int x, int y, int a0, int a1, int rx, int ry, bool fill, bool radii) {
  ++generation_;
  rx = std::abs(rx);
  ry = std::abs(ry);
  const AngleRange range(a0, a1);
  // Only the rows on the screen; the outline also looks at the rows next to them.
  const int top = std::max(-ry, -y), bottom = std::min(ry, kHeight - 1 - y);
  if (top > bottom) {
    // Nothing on the screen but perhaps the radii.
  } else {
    int above = HalfWidth(top - 1, rx, ry), w = HalfWidth(top, rx, ry);
    for (int dy = top; dy <= bottom; ++dy) {
      const int below = HalfWidth(dy + 1, rx, ry);
      const int row = y + dy;
      if (fill) {
        if (range.full) {
          FillSpan(row, x - w, x + w);
        } else {
          // The row's pixels within the angles, as runs.
          const int lo = std::max(-w, -x), hi = std::min(w, kWidth - 1 - x);
          int run = lo;
          bool in = false;
          for (int dx = lo; dx <= hi + 1; ++dx) {
            const bool now = dx <= hi && range.Contains(DirectionOf(dx, dy, rx, ry));
            if (now && !in) run = dx;
            if (!now && in) FillSpan(row, x + run, x + dx - 1);
            in = now;
          }
        }
      }
      // Pixels with |dx| <= inner have all four neighbours inside: not part of the outline.
      const int inner = std::min({w - 1, above, below});
      if (range.full) {
        if (inner < 0) {
          ColorSpan(row, x - w, x + w, color_);
        } else {
          ColorSpan(row, x - w, x - inner - 1, color_);
          ColorSpan(row, x + inner + 1, x + w, color_);
        }
      } else {
        for (int dx = -w; dx <= w; ++dx) {
          if (inner >= 0 && dx == -inner) dx = inner + 1;  // over the inside
          if (range.Contains(DirectionOf(dx, dy, rx, ry))) Plot(x + dx, row, color_);
        }
      }
      above = w;
      w = below;
    }
  }
  if (radii && !range.full) {
    for (int a : {range.a0, range.a1}) {
      int ex = x + int(std::lround(rx * std::cos(a * kPi / 180)));
      int ey = y - int(std::lround(ry * std::sin(a * kPi / 180)));
      DrawLine(x, y, ex, ey);
    }
  }
}

void Screen::PieSlice(int x, int y, int a0, int a1, int r) {
  Log(DrawCall::Op::kPieSlice, {x, y, a0, a1, r});
  EllipseShape(x, y, a0, a1, r, r, true, true);
}
void Screen::Sector(int x, int y, int a0, int a1, int rx, int ry) {
  Log(DrawCall::Op::kSector, {x, y, a0, a1, rx, ry});
  EllipseShape(x, y, a0, a1, rx, ry, true, true);
}
void Screen::Circle(int x, int y, int r) {
  Log(DrawCall::Op::kCircle, {x, y, r});
  EllipseShape(x, y, 0, 360, r, r, false, false);
}
void Screen::Arc(int x, int y, int a0, int a1, int r) {
  Log(DrawCall::Op::kArc, {x, y, a0, a1, r});
  EllipseShape(x, y, a0, a1, r, r, false, false);
}
void Screen::FillEllipse(int x, int y, int rx, int ry) {
  Log(DrawCall::Op::kFillEllipse, {x, y, rx, ry});
  EllipseShape(x, y, 0, 360, rx, ry, true, false);
}

// Fills the polygon's inside (pixel centres inside by the even-odd rule), then outlines it.
void Screen::FillPoly(std::span<const Point> pts) {
  ++generation_;
  Log(DrawCall::Op::kFillPoly, {}, pts);
  if (pts.size() < 2) return;
  int ymin = pts[0].y, ymax = pts[0].y;
  for (const Point& p : pts) {
    ymin = std::min<int>(ymin, p.y);
    ymax = std::max<int>(ymax, p.y);
  }
  std::vector<double> xs;
  for (int y = std::max(ymin, 0); y <= std::min(ymax, kHeight - 1); ++y) {
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      Point p = pts[i], q = pts[(i + 1) % pts.size()];
      if (p.y == q.y) continue;
      if (p.y > q.y) std::swap(p, q);
      if (y < p.y || y >= q.y) continue;
      xs.push_back(p.x + double(y - p.y) * (q.x - p.x) / (q.y - p.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      FillSpan(y, int(std::ceil(xs[i])), int(std::floor(xs[i + 1])));
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) DrawLine(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
  if (pts.front().x != pts.back().x || pts.front().y != pts.back().y)
    DrawLine(pts.back().x, pts.back().y, pts.front().x, pts.front().y);
}

void Screen::OutTextXY(int x, int y, std::string_view text) {
  ++generation_;
  Log(DrawCall::Op::kText, {x, y}, {}, text);
  if (font_ == kStrokeFont) {
    if (const StrokeFont* f = LoadedStrokeFont()) {
      f->Draw(x, y, size_, text, [this](int x1, int y1, int x2, int y2) { DrawLine(x1, y1, x2, y2); });
      return;
    }
  }
  const int cell = 8 * size_;
  for (unsigned char c : text) {
    const BitmapGlyph& g = BitmapFontGlyph(c);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (g[row] & (0x80 >> col))
          for (int py = 0; py < size_; ++py)
            for (int px = 0; px < size_; ++px)
              Plot(x + col * size_ + px, y + row * size_ + py, color_);
    x += cell;
  }
}

}  // namespace kudlen
