#include "screen/screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "screen/bitmap_font.h"
#include "files/word_files.h"

namespace kudlen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Whether angle t (degrees, 0 <= t < 360) lies on the arc from a0 to a1 counter-clockwise.
// Equal angles (after reduction) mean the whole circle, so 0..360 and 360..360 are full.
struct AngleRange {
  double a0, a1;
  bool full;
  AngleRange(int from, int to) {
    int f = ((from % 360) + 360) % 360, t = ((to % 360) + 360) % 360;
    full = f == t;
    a0 = f;
    a1 = t;
  }
  bool Contains(double t) const {
    if (full) return true;
    return a0 < a1 ? (t >= a0 && t <= a1) : (t >= a0 || t <= a1);
  }
};

// The parametric angle of the offset (dx, dy) from an ellipse's centre, y pointing down.
double AngleOf(int dx, int dy, int rx, int ry) {
  if (dx == 0 && dy == 0) return 0;
  double t = std::atan2(-double(dy) * rx, double(dx) * ry) * 180 / kPi;
  return t < 0 ? t + 360 : t;
}

// Half-widths of an ellipse row by row: row dy (-ry..ry) spans x - w .. x + w.
std::vector<int> HalfWidths(int rx, int ry) {
  std::vector<int> w(2 * ry + 1);
  for (int dy = -ry; dy <= ry; ++dy) {
    double f = ry == 0 ? 1.0 : 1.0 - double(dy) * dy / (double(ry) * ry);
    w[dy + ry] = int(std::floor(rx * std::sqrt(std::max(0.0, f)) + 0.5));
  }
  return w;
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

void Screen::FillSpan(int y, int x1, int x2) {
  if (y < 0 || y >= kHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  for (int x = x1; x <= x2; ++x) FillPixel(x, y);
}

void Screen::Bar(int x1, int y1, int x2, int y2) {
  ++generation_;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int y = y1; y <= y2; ++y) FillSpan(y, x1, x2);
}

void Screen::Line(int x1, int y1, int x2, int y2) {
  ++generation_;
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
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
  const std::vector<int> w = HalfWidths(rx, ry);
  if (fill) {
    for (int dy = -ry; dy <= ry; ++dy) {
      if (range.full) {
        FillSpan(y + dy, x - w[dy + ry], x + w[dy + ry]);
        continue;
      }
      for (int dx = -w[dy + ry]; dx <= w[dy + ry]; ++dx)
        if (range.Contains(AngleOf(dx, dy, rx, ry))) FillPixel(x + dx, y + dy);
    }
  }
  auto width = [&](int dy) { return dy < -ry || dy > ry ? -1 : w[dy + ry]; };
  for (int dy = -ry; dy <= ry; ++dy) {
    // Pixels with |dx| <= inner have all four neighbours inside: not part of the outline.
    const int inner = std::min({width(dy) - 1, width(dy - 1), width(dy + 1)});
    for (int dx = -width(dy); dx <= width(dy); ++dx) {
      if (std::abs(dx) <= inner) {
        dx = inner;
        continue;
      }
      if (range.full || range.Contains(AngleOf(dx, dy, rx, ry))) Plot(x + dx, y + dy, color_);
    }
  }
  if (radii && !range.full) {
    for (double a : {range.a0, range.a1}) {
      int ex = x + int(std::lround(rx * std::cos(a * kPi / 180)));
      int ey = y - int(std::lround(ry * std::sin(a * kPi / 180)));
      Line(x, y, ex, ey);
    }
  }
}

void Screen::PieSlice(int x, int y, int a0, int a1, int r) {
  EllipseShape(x, y, a0, a1, r, r, true, true);
}
void Screen::Sector(int x, int y, int a0, int a1, int rx, int ry) {
  EllipseShape(x, y, a0, a1, rx, ry, true, true);
}
void Screen::Circle(int x, int y, int r) { EllipseShape(x, y, 0, 360, r, r, false, false); }
void Screen::Arc(int x, int y, int a0, int a1, int r) {
  EllipseShape(x, y, a0, a1, r, r, false, false);
}
void Screen::FillEllipse(int x, int y, int rx, int ry) {
  EllipseShape(x, y, 0, 360, rx, ry, true, false);
}

// Fills the polygon's inside (pixel centres inside by the even-odd rule), then outlines it.
void Screen::FillPoly(std::span<const Point> pts) {
  ++generation_;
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
  for (size_t i = 0; i + 1 < pts.size(); ++i) Line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
  if (pts.front().x != pts.back().x || pts.front().y != pts.back().y)
    Line(pts.back().x, pts.back().y, pts.front().x, pts.front().y);
}

void Screen::OutTextXY(int x, int y, std::string_view text) {
  ++generation_;
  if (font_ == kStrokeFont) {
    if (const StrokeFont* f = LoadedStrokeFont()) {
      f->Draw(x, y, size_, text, [this](int x1, int y1, int x2, int y2) { Line(x1, y1, x2, y2); });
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
