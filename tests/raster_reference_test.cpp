// The rasteriser against a plain one written here from the shapes' definitions, pixel by pixel:
// random bars, discs, sectors, ellipses, circles, arcs and lines at random places (partly or
// wholly off the screen too) and random angles, drawn over each other. The game's own pictures
// are held by the pictures test; this covers the sizes, places and angles the game does not use.
// Texts in the stroked font likewise, against their strokes drawn as lines one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "driver/graphics.h"
#include "screen/screen.h"

namespace kudlen {
namespace {

constexpr int W = Screen::kWidth, H = Screen::kHeight;

// Pixel by pixel: every shape is a test of each pixel against its definition.
class Reference {
 public:
  Screen::Pixels px{};
  int color = 15, fill = 15;

  void Set(int x, int y, int c) {
    if (x >= 0 && x < W && y >= 0 && y < H) px[y * W + x] = uint8_t(c);
  }
  void Checker(int x, int y) { Set(x, y, (x + y) % 2 ? 0 : fill); }

  void Bar(int x1, int y1, int x2, int y2) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) &&
            y <= std::max(y1, y2))
          Checker(x, y);
  }

  // A plain Bresenham, every pixel clipped on its own.
  void Line(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1, dy = -std::abs(y2 - y1),
        sy = y1 < y2 ? 1 : -1, err = dx + dy;
    for (;;) {
      Set(x1, y1, color);
      if (x1 == x2 && y1 == y2) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x1 += sx;
      if (e2 <= dx) err += dx, y1 += sy;
    }
  }

  // The polygon's inside, pixel by pixel: on each row the crossings of the edges that span it
  // (each edge's rows from its upper end to just above its lower end), in long double, sorted;
  // a pixel is inside between the first and second, the third and fourth and so on, ends
  // included. Then its edges drawn as lines, closing it when its ends differ.
  void FillPoly(const std::vector<Point>& pts) {
    for (int y = 0; y < H; ++y) {
      std::vector<long double> xs;
      for (size_t i = 0; i < pts.size(); ++i) {
        Point p = pts[i], q = pts[(i + 1) % pts.size()];
        if (p.y > q.y) std::swap(p, q);
        if (p.y == q.y || y < p.y || y >= q.y) continue;
        xs.push_back(p.x + (long double)(y - p.y) * (q.x - p.x) / (q.y - p.y));
      }
      std::sort(xs.begin(), xs.end());
      for (int x = 0; x < W; ++x)
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
          if (xs[i] <= x && x <= xs[i + 1]) Checker(x, y);
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      Line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    if (pts.front().x != pts.back().x || pts.front().y != pts.back().y)
      Line(pts.back().x, pts.back().y, pts.front().x, pts.front().y);
  }

  // The ellipse's region: rows of half-width rx * sqrt(1 - dy^2 / ry^2), rounded.
  static bool InEllipse(int dx, int dy, int rx, int ry) {
    if (std::abs(dy) > ry) return false;
    const double f = ry == 0 ? 1.0 : 1.0 - double(dy) * dy / (double(ry) * ry);
    return std::abs(dx) <= int(std::floor(rx * std::sqrt(std::max(0.0, f)) + 0.5));
  }
  // The parametric angle by long double atan2, against whole degrees, ends included.
  static bool InAngles(int dx, int dy, int rx, int ry, int a0, int a1) {
    a0 = ((a0 % 360) + 360) % 360;
    a1 = ((a1 % 360) + 360) % 360;
    if (a0 == a1) return true;
    long double t = (dx == 0 && dy == 0)
                        ? 0
                        : std::atan2(-(long double)dy * rx, (long double)dx * ry) * 180 / M_PIl;
    if (t < 0) t += 360;
    if (std::fabs(t - std::lround(t)) < 1e-12L) t = std::lround(t) % 360;  // on a 45-degree ray
    return a0 < a1 ? t >= a0 && t <= a1 : t >= a0 || t <= a1;
  }

  void Ellipse(int x, int y, int a0, int a1, int rx, int ry, bool filled, bool radii) {
    rx = std::abs(rx);
    ry = std::abs(ry);
    for (int py = std::max(0, y - ry); py < std::min(H, y + ry + 1); ++py)
      for (int px_ = std::max(0, x - rx); px_ < std::min(W, x + rx + 1); ++px_) {
        const int dx = px_ - x, dy = py - y;
        if (!InEllipse(dx, dy, rx, ry) || !InAngles(dx, dy, rx, ry, a0, a1)) continue;
        const bool edge = !InEllipse(dx - 1, dy, rx, ry) || !InEllipse(dx + 1, dy, rx, ry) ||
                          !InEllipse(dx, dy - 1, rx, ry) || !InEllipse(dx, dy + 1, rx, ry);
        if (edge)
          Set(px_, py, color);
        else if (filled)
          Checker(px_, py);
      }
    if (radii && ((a0 % 360) + 360) % 360 != ((a1 % 360) + 360) % 360) {
      for (int a : {((a0 % 360) + 360) % 360, ((a1 % 360) + 360) % 360})
        Line(x, y, x + int(std::lround(rx * std::cos(a * M_PI / 180))),
             y - int(std::lround(ry * std::sin(a * M_PI / 180))));
    }
  }
};

void SetColours(Screen& s, Reference& r, int color, int fill) {
  s.SetColor(color);
  s.SetFillColor(fill);
  r.color = color;
  r.fill = fill;
}

// Every form of the long spans' stores this machine can run (64-byte, 32-byte and 16-byte
// stores, as far as the processor has them), each taken in turn by the tests of the checker's
// spans, so that a machine with the widest still checks the narrower ones other machines take.
std::vector<int> WideSpanForms() {
  std::vector<int> forms;
  for (const int bytes : {64, 32, 0}) {
    Screen::LimitWideSpans(bytes);
    if (forms.empty() || forms.back() != Screen::WideSpans()) forms.push_back(Screen::WideSpans());
  }
  Screen::LimitWideSpans(64);
  return forms;
}
struct WideSpansTaken {
  explicit WideSpansTaken(int bytes) { Screen::LimitWideSpans(bytes); }
  ~WideSpansTaken() { Screen::LimitWideSpans(64); }
};

TEST(Rasteriser, MatchesThePlainReferenceOnRandomShapes) {
  for (const int form : WideSpanForms()) {
    SCOPED_TRACE("stores of the long spans: " + std::to_string(form) + " bytes (0: 16)");
    const WideSpansTaken taken(form);
    std::mt19937 rng(14);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Angles: the quarter and eighth turns the shapes meet exactly, whole degrees in between.
    auto angle = [&] { return in(0, 2) ? in(0, 8) * 45 : in(-30, 400); };
    int differing_sequences = 0;
    for (int sequence = 0; sequence < 40; ++sequence) {
      Screen s;
      Reference r;
      for (int call = 0; call < 12; ++call) {
        const int c = in(0, 15), f = in(0, 15);
        SetColours(s, r, c, f);
        const int x = in(-60, W + 60), y = in(-60, H + 60);
        const int rx = in(0, 3) ? in(0, 50) : in(0, 400), ry = in(0, 3) ? in(0, 50) : in(0, 300);
        const int a0 = angle(), a1 = angle();
        switch (in(0, 6)) {
          case 0: {
            const int x2 = in(-60, W + 60), y2 = in(-60, H + 60);
            s.Bar(x, y, x2, y2);
            r.Bar(x, y, x2, y2);
            break;
          }
          case 1:
            s.PieSlice(x, y, a0, a1, rx);
            r.Ellipse(x, y, a0, a1, rx, rx, true, true);
            break;
          case 2:
            s.Sector(x, y, a0, a1, rx, ry);
            r.Ellipse(x, y, a0, a1, rx, ry, true, true);
            break;
          case 3:
            s.FillEllipse(x, y, rx, ry);
            r.Ellipse(x, y, 0, 360, rx, ry, true, false);
            break;
          case 4:
            s.Circle(x, y, rx);
            r.Ellipse(x, y, 0, 360, rx, rx, false, false);
            break;
          case 5:
            s.Arc(x, y, a0, a1, rx);
            r.Ellipse(x, y, a0, a1, rx, rx, false, false);
            break;
          default: {
            // Horizontal, vertical and slanted, inside and crossing the edges.
            const int kind = in(0, 2);
            const int x2 = kind == 1 ? x : in(-60, W + 60), y2 = kind == 0 ? y : in(-60, H + 60);
            s.Line(x, y, x2, y2);
            r.Line(x, y, x2, y2);
          }
        }
      }
      int first = -1;
      for (int i = 0; i < W * H && first < 0; ++i)
        if (s.pixels()[i] != r.px[i]) first = i;
      if (first >= 0 && differing_sequences++ < 3)
        ADD_FAILURE() << "sequence " << sequence << ": first difference at x " << first % W
                      << ", y " << first / W;
    }
    EXPECT_EQ(differing_sequences, 0);
  }
}

// A shape wholly on the screen is drawn from its spans and pixels, made the first time and kept
// for its radii and angles: the same shapes again and again, at places of both phases of the
// checker, on the screen and across its edges, mixed with others that take their places in the
// keeping.
TEST(Rasteriser, ShapesDrawnAgainMatchTheReferenceWherever) {
  struct Shape {
    int kind, a0, a1, rx, ry;
  };
  const Shape kShapes[] = {{1, 360, 360, 40, 40}, {2, 180, 360, 50, 20}, {3, 0, 360, 20, 5},
                           {4, 0, 360, 30, 30},   {5, 180, 360, 15, 15}, {1, 1, 306, 2, 2},
                           {2, 300, 30, 7, 60},   {5, 45, 225, 61, 61},  {3, 0, 360, 50, 20},
                           {5, 90, 270, 40, 40},  {1, 90, 270, 40, 40}};
  std::mt19937 rng(26);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int differing_sequences = 0;
  for (int sequence = 0; sequence < 10; ++sequence) {
    Screen s;
    Reference r;
    for (int call = 0; call < 40; ++call) {
      const Shape& k = kShapes[size_t(in(0, std::size(kShapes) - 1))];
      const int c = in(0, 15), f = in(0, 15);
      SetColours(s, r, c, f);
      const int x = in(0, 5) ? in(k.rx, W - 1 - k.rx) : in(-k.rx, W + k.rx);
      const int y = in(0, 5) ? in(k.ry, H - 1 - k.ry) : in(-k.ry, H + k.ry);
      switch (k.kind) {
        case 1:
          s.PieSlice(x, y, k.a0, k.a1, k.rx);
          break;
        case 2:
          s.Sector(x, y, k.a0, k.a1, k.rx, k.ry);
          break;
        case 3:
          s.FillEllipse(x, y, k.rx, k.ry);
          break;
        case 4:
          s.Circle(x, y, k.rx);
          break;
        default:
          s.Arc(x, y, k.a0, k.a1, k.rx);
      }
      r.Ellipse(x, y, k.a0, k.a1, k.rx, k.ry, k.kind <= 3, k.kind <= 2);
    }
    if (s.pixels() != r.px && differing_sequences++ < 3) ADD_FAILURE() << "sequence " << sequence;
  }
  EXPECT_EQ(differing_sequences, 0);
}

// Polygons of 3 to 9 corners, closed or left open, convex or crossing themselves, on the screen
// and across its edges, some with horizontal and vertical edges and very steep or flat ones.
TEST(Rasteriser, PolygonsMatchTheReference) {
  std::mt19937 rng(26);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int differing = 0;
  for (int polygon = 0; polygon < 40; ++polygon) {
    Screen s;
    Reference r;
    const int c = in(0, 15), f = in(0, 15);
    SetColours(s, r, c, f);
    const int cx = in(-100, W + 100), cy = in(-100, H + 100),
              span = std::array{8, 60, 400}[size_t(in(0, 2))];
    std::vector<Point> pts;
    for (int i = in(3, 9); i > 0; --i) {
      if (!pts.empty() && in(0, 4) == 0) {  // an edge along a row or a column
        Point p = pts.back();
        (in(0, 1) ? p.x : p.y) = int16_t(in(-span, span) + (in(0, 1) ? cx : cy));
        pts.push_back(p);
      } else {
        pts.push_back({int16_t(cx + in(-span, span)), int16_t(cy + in(-span, span))});
      }
    }
    if (in(0, 1)) pts.push_back(pts.front());
    s.FillPoly(pts);
    r.FillPoly(pts);
    if (s.pixels() != r.px && differing++ < 3) ADD_FAILURE() << "polygon " << polygon;
  }
  EXPECT_EQ(differing, 0);
}

// The spans of the checker are stored in words and vectors of several widths, aligned and not,
// with the last store ending at the span's end: every length across those widths, starting at
// every phase of a vector and ending at the row's end, on a row drawn over in another colour so
// that a store past either end shows.
TEST(Rasteriser, CheckerSpansOfEveryLengthEndWhereTheyShould) {
  for (const int form : WideSpanForms()) {
    SCOPED_TRACE("stores of the long spans: " + std::to_string(form) + " bytes (0: 16)");
    const WideSpansTaken taken(form);
    Screen s;
    int wrong = 0;
    for (int n = 1; n <= 200; ++n)
      for (const int start : {0, 1, 2, 7, 15, 31, 32, 33, 63, 64, 65, 97, -1}) {
        const int x1 = start < 0 ? W - n : start, x2 = x1 + n - 1, y = (n + start) % 2 ? 101 : 100;
        const int fill = 1 + n % 15;
        s.SetColor(fill ^ 8);
        s.Line(0, y, W - 1, y);
        s.SetFillColor(fill);
        s.Bar(x1, y, x2, y);
        for (int x = 0; x < W; ++x) {
          const int want = x < x1 || x > x2 ? (fill ^ 8) : (x + y) % 2 ? 0 : fill;
          if (s.pixels()[y * W + x] != want && wrong++ < 3)
            ADD_FAILURE() << "span " << x1 << ".." << x2 << " on row " << y << ": x " << x;
        }
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Rasteriser, StrokedTextsAreTheirStrokesDrawnAsLines) {
  std::optional<StrokeFont> font = LoadFontFile(KUDLEN_BUILD_DIR);
  ASSERT_TRUE(font);
  std::mt19937 rng(26);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int differing_sequences = 0;
  for (int sequence = 0; sequence < 20; ++sequence) {
    Screen s;
    s.SetStrokeFont(font);
    Reference r;
    // Every size from 1 to 12 (each a pen period of its own), the same sizes again on other
    // texts, at places partly or wholly off the screen, with characters the font lacks.
    for (int call = 0; call < 12; ++call) {
      const int c = in(1, 15), size = in(0, 3) ? call + 1 : in(1, 12);
      const int x = in(-200, W + 20), y = in(-60, H + 20);
      std::string text;
      for (int i = in(1, 12); i > 0; --i) text += char(in(0, 5) ? in(32, 126) : in(1, 255));
      s.SetColor(c);
      s.SetTextStyle(kStrokeFont, 0, size);
      s.OutTextXY(x, y, text);
      r.color = c;
      font->Draw(x, y, size, text, [&](int x1, int y1, int x2, int y2) { r.Line(x1, y1, x2, y2); });
    }
    if (s.pixels() != r.px && differing_sequences++ < 3) ADD_FAILURE() << "sequence " << sequence;
  }
  EXPECT_EQ(differing_sequences, 0);
}

}  // namespace
}  // namespace kudlen
