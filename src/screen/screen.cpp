#include "screen/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/processor_features.h"
#include "screen/bitmap_font.h"
#include "screen/line_steps.h"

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

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Calls emit(a, b) for every longest run a..b of the offsets lo..hi on row dy of an ellipse
// whose pixels lie within the angles. Along a row, each end's cross product is linear in dx and
// the half turn changes only at dx = 0, so the test is the same between a few breaks: it is made
// once per piece, not per pixel.
template <typename Emit>
void RunsWithin(const AngleRange& range, int dy, int rx, int ry, int lo, int hi, Emit emit) {
  if (lo > hi) return;
  if (range.full) return emit(lo, hi);
  int breaks[7], n = 0;
  breaks[n++] = lo;
  auto add = [&](int64_t b) {
    if (b > lo && b <= hi) breaks[n++] = int(b);
  };
  for (const Direction* b : {&range.b0, &range.b1}) {
    // cross(dx) = b.u * v - b.v * u with v = -dy * rx and u = dx * ry: zero at dx = a / s.
    const int64_t a = b->u * (-int64_t(dy) * rx), s = b->v * int64_t(ry);
    if (s == 0) continue;
    const int64_t q = FloorDiv(a, s);
    add(q);
    add(q + 1);
  }
  add(0);
  add(1);
  for (int i = 1; i < n; ++i)
    for (int k = i; k > 0 && breaks[k - 1] > breaks[k]; --k) std::swap(breaks[k - 1], breaks[k]);
  n = int(std::unique(breaks, breaks + n) - breaks);
  int run = 0;
  bool in = false;
  for (int i = 0; i < n; ++i) {
    const bool now = range.Contains(DirectionOf(breaks[i], dy, rx, ry));
    if (now && !in) run = breaks[i];
    if (!now && in) emit(run, breaks[i] - 1);
    in = now;
  }
  if (in) emit(run, hi);
}

// The rounded half-width of an ellipse's row dy (-ry..ry): the row spans x - w .. x + w; -1
// outside the ellipse.
int HalfWidth(int dy, int rx, int ry) {
  if (dy < -ry || dy > ry) return -1;
  double f = ry == 0 ? 1.0 : 1.0 - double(dy) * dy / (double(ry) * ry);
  return int(rx * std::sqrt(std::max(0.0, f)) + 0.5);  // rounded: the value is never negative
}

// The half-widths of the ellipses drawn last, rows 0..ry (the lower half mirrors the upper): the
// game draws the same few sizes again and again.
class HalfWidths {
 public:
  static HalfWidths& Of(int rx, int ry) {
    thread_local std::array<HalfWidths, 61> cache;  // a prime: circles of radii below 61 differ
    HalfWidths& h = cache[unsigned(rx * 37 + ry) % cache.size()];
    if (h.rx_ != rx || h.ry_ != ry) {
      h.rx_ = rx;
      h.ry_ = ry;
      h.w_.resize(size_t(ry) + 1);
      for (int dy = 0; dy <= ry; ++dy) h.w_[dy] = HalfWidth(dy, rx, ry);
    }
    return h;
  }
  int operator()(int dy) const {
    dy = std::abs(dy);
    return dy > ry_ ? -1 : w_[dy];
  }

 private:
  int rx_ = -1, ry_ = -1;
  std::vector<int> w_;
};

// Calls fill(dy, a, b) for each run a..b (offsets from the centre, not clipped) of the region of
// an ellipse within the angles on its rows top..bottom, and outline(dy, a, b) for each run of its
// edge within them, a row's fill before its outline.
template <typename Fill, typename Outline>
void ShapeRuns(const AngleRange& range, int rx, int ry, int top, int bottom, Fill fill,
               Outline outline) {
  const HalfWidths& width = HalfWidths::Of(rx, ry);
  int above = width(top - 1), w = width(top);
  for (int dy = top; dy <= bottom; ++dy) {
    const int below = width(dy + 1);
    // Pixels with |dx| <= inner have all four neighbours inside: not part of the outline.
    const int inner = std::min({w - 1, above, below});
    // The row's runs within the angles, found once; the fill and the outline are cut from them.
    std::array<std::array<int, 2>, 8> runs;
    int count = 0;
    RunsWithin(range, dy, rx, ry, -w, w, [&](int a, int b) { runs[count++] = {a, b}; });
    for (int i = 0; i < count; ++i) fill(dy, runs[i][0], runs[i][1]);
    auto cut = [&](int lo, int hi) {
      for (int i = 0; i < count; ++i) {
        const int a = std::max(runs[i][0], lo), b = std::min(runs[i][1], hi);
        if (a <= b) outline(dy, a, b);
      }
    };
    if (inner < 0) {
      cut(-w, w);
    } else {
      cut(-w, -inner - 1);
      cut(inner + 1, w);
    }
    above = w;
    w = below;
  }
}

// A whole elliptic shape as offsets in the framebuffer from its centre: the spans of its fill
// and the pixels of its outline, made the first time a shape of its radii and angles lies wholly
// on the screen and replayed each time it is drawn again (the game draws the same few shapes
// again and again), with no clip, no angle test and no neighbour test.
class ShapePlan {
 public:
  struct Span {
    int at;     // the first pixel
    int n;      // pixels
    int phase;  // (dx + dy) & 1 of the first pixel: which of the checker's two phases it takes
  };
  static const ShapePlan& Of(const AngleRange& range, int rx, int ry) {
    thread_local std::array<ShapePlan, 61> cache;
    const int a0 = range.full ? -1 : range.a0, a1 = range.full ? -1 : range.a1;
    ShapePlan& plan = cache[unsigned(rx * 37 + ry + a0 * 11 + a1 * 13 + 24) % cache.size()];
    if (plan.rx_ != rx || plan.ry_ != ry || plan.a0_ != a0 || plan.a1_ != a1) {
      plan.rx_ = rx, plan.ry_ = ry, plan.a0_ = a0, plan.a1_ = a1;
      plan.fill.clear();
      plan.outline.clear();
      ShapeRuns(
          range, rx, ry, -ry, ry,
          [&](int dy, int a, int b) {
            plan.fill.push_back({dy * Screen::kWidth + a, b - a + 1, (a + dy) & 1});
          },
          [&](int dy, int a, int b) {
            for (int dx = a; dx <= b; ++dx) plan.outline.push_back(dy * Screen::kWidth + dx);
          });
    }
    return plan;
  }
  std::vector<Span> fill;
  std::vector<int> outline;

 private:
  int rx_ = -1, ry_ = -1, a0_ = -1, a1_ = -1;
};

}  // namespace

void Screen::AppendCall(DrawCall::Op op, std::array<int, 6> args, std::span<const Point> points,
                        std::string_view text) {
  call_log_->push_back({op, color_, fill_, font_, size_, args,
                        std::vector<Point>(points.begin(), points.end()), std::string(text)});
}

Screen::Rows Screen::ChangedSince(uint64_t since) const {
  if (since >= generation_) return since == generation_ ? Rows{} : Rows{0, kHeight};
  Rows rows{kHeight, 0};
  for (int y = 0; y < kHeight; ++y) {
    if (row_generation_[size_t(y)] <= since) continue;
    rows.y0 = std::min(rows.y0, y);
    rows.y1 = y + 1;
  }
  return rows.empty() ? Rows{} : rows;
}

void Screen::SetTextStyle(int font, int /*direction*/, int size) {
  if (font == kStrokeFont && !stroke_font_) {
    font = kBitmapFont;
    size = 1;
  }
  font_ = font;
  size_ = std::max(1, size);
}

namespace {

// A screen row of the checker fill in each colour, with one pixel more for the odd phase: a span
// of the fill is a copy out of it, in the widest stores the machine has, no test per pixel.
struct CheckerRows {
  std::array<std::array<uint8_t, Screen::kWidth + 1>, 16> row;
  constexpr CheckerRows() : row{} {
    for (int c = 0; c < 16; ++c)
      for (int i = 0; i <= Screen::kWidth; ++i) row[c][i] = i % 2 ? 0 : uint8_t(c);
  }
};
constexpr CheckerRows kCheckerRows;

// For each row of a bitmap glyph (high bit leftmost), the 8 pixels it lights, as bytes 0 or FF.
struct GlyphRowMasks {
  std::array<std::array<uint8_t, 8>, 256> mask;
  constexpr GlyphRowMasks() : mask{} {
    for (int bits = 0; bits < 256; ++bits)
      for (int col = 0; col < 8; ++col) mask[bits][col] = bits & (0x80 >> col) ? 0xFF : 0;
  }
};
constexpr GlyphRowMasks kGlyphRowMasks;

}  // namespace

#if KUDLEN_X86_FEATURES && defined(__x86_64__)
#define KUDLEN_WIDE_SPANS 1
namespace {
// The long spans of the checker (the whole-screen bars) in the widest stores the processor has:
// the fill repeats every two pixels, so every 32 or 64 bytes of a span are the same, one vector
// stored along it. The stores are aligned to their width (the framebuffer's rows start aligned),
// with one unaligned store at the span's start and one ending at its end. A bar's rows are stored
// in one go (StoreRepeatedRows): the same span on each, the phase alternating, the six vectors of
// the two phases' starts, middles and ends loaded once and the stores on a boundary left out.
// Both need n >= the width. Inlined into the functions compiled for the wider instructions (not
// inlined, the vectors would be made of narrower ones).
using Bytes32 = uint8_t __attribute__((vector_size(32)));
using Bytes64 = uint8_t __attribute__((vector_size(64)));
template <typename Vector>
__attribute__((always_inline)) inline void StoreRepeated(uint8_t* to, const uint8_t* from, int n) {
  constexpr int kBytes = sizeof(Vector);
  Vector v;
  std::memcpy(&v, from, kBytes);
  std::memcpy(to, &v, kBytes);
  // The aligned stores start `skip` bytes on, where the pattern is the same or one pixel on.
  const int skip = int(-reinterpret_cast<uintptr_t>(to) & (kBytes - 1));
  std::memcpy(&v, from + (skip & 1), kBytes);
  uint8_t* const end = to + n;
  for (uint8_t* p = to + skip; p + kBytes <= end; p += kBytes)
    *static_cast<Vector*>(__builtin_assume_aligned(p, kBytes)) = v;
  std::memcpy(end - kBytes, from + n - kBytes, kBytes);
}
template <typename Vector>
__attribute__((always_inline)) inline void StoreRepeatedRows(uint8_t* to, int n, int rows,
                                                             const uint8_t* const from[2]) {
  constexpr int kBytes = sizeof(Vector);
  static_assert(Screen::kWidth % kBytes == 0, "every row starts at the same alignment");
  // The aligned stores start `skip` bytes on, where the pattern is the same or one pixel on.
  const int skip = int(-reinterpret_cast<uintptr_t>(to) & (kBytes - 1));
  const int body = (n - skip) / kBytes * kBytes;
  const bool tail = skip + body != n;
  Vector head0, body0, tail0, head1, body1, tail1;  // of the two phases, held in registers
  std::memcpy(&head0, from[0], kBytes);
  std::memcpy(&body0, from[0] + (skip & 1), kBytes);
  std::memcpy(&tail0, from[0] + n - kBytes, kBytes);
  std::memcpy(&head1, from[1], kBytes);
  std::memcpy(&body1, from[1] + (skip & 1), kBytes);
  std::memcpy(&tail1, from[1] + n - kBytes, kBytes);
  auto row = [&](uint8_t* at, const Vector& head, const Vector& v, const Vector& last) {
    if (skip) std::memcpy(at, &head, kBytes);
    for (uint8_t *p = at + skip, *end = p + body; p < end; p += kBytes)
      *static_cast<Vector*>(__builtin_assume_aligned(p, kBytes)) = v;
    if (tail) std::memcpy(at + n - kBytes, &last, kBytes);
  };
  for (; rows >= 2; rows -= 2, to += 2 * Screen::kWidth) {
    row(to, head0, body0, tail0);
    row(to + Screen::kWidth, head1, body1, tail1);
  }
  if (rows) row(to, head0, body0, tail0);
}
__attribute__((target("avx2"))) void StoreRepeated32(uint8_t* to, const uint8_t* from, int n) {
  StoreRepeated<Bytes32>(to, from, n);
}
__attribute__((target("avx512f"))) void StoreRepeated64(uint8_t* to, const uint8_t* from, int n) {
  StoreRepeated<Bytes64>(to, from, n);
}
__attribute__((target("avx2"))) void StoreRepeatedRows32(uint8_t* to, int n, int rows,
                                                         const uint8_t* const from[2]) {
  StoreRepeatedRows<Bytes32>(to, n, rows, from);
}
__attribute__((target("avx512f"))) void StoreRepeatedRows64(uint8_t* to, int n, int rows,
                                                            const uint8_t* const from[2]) {
  StoreRepeatedRows<Bytes64>(to, n, rows, from);
}
// The widest stores the long spans use: 64 bytes, 32, or 0 for the 16-byte loop.
int DetectedWideSpans() {
  if (ProcessorHas(Vectors::kAvx512f)) return 64;
  return ProcessorHas(Vectors::kAvx2) ? 32 : 0;
}
const int kDetectedWideSpans = DetectedWideSpans();
int wide_spans = kDetectedWideSpans;
}  // namespace
#endif

int Screen::WideSpans() {
#if KUDLEN_WIDE_SPANS
  return wide_spans;
#else
  return 0;
#endif
}

void Screen::LimitWideSpans(int bytes) {
#if KUDLEN_WIDE_SPANS
  wide_spans = bytes >= 64   ? kDetectedWideSpans
               : bytes >= 32 ? std::min(kDetectedWideSpans, 32)
                             : 0;
#else
  (void)bytes;
#endif
}

namespace {
// A span of n >= 1 pixels of the checker at `to`, copied from its row of the fill `from` (started
// at the span's phase).
inline void StoreChecker(uint8_t* to, const uint8_t* from, int n) {
#if KUDLEN_WIDE_SPANS
  if (n > 64 && wide_spans) {
    return wide_spans == 64 ? StoreRepeated64(to, from, n) : StoreRepeated32(to, from, n);
  }
#endif
  if (n > 32) {
    // The fill repeats every two pixels, so every 16 bytes of the span are the same 16: one
    // vector, loaded once and stored along the span (no load per store, no library call), the
    // last store ending at the span's end.
    uint8_t pattern[16];
    std::memcpy(pattern, from, 16);
    for (int i = 0; i + 16 <= n; i += 16) std::memcpy(to + i, pattern, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 16) {
    // Two copies of 16, the second ending at the span's end (perhaps overlapping the first).
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (int i = 0; i < n; ++i) to[i] = from[i];
  }
}
}  // namespace

void Screen::FillSpan(int y, int x1, int x2) {
  if (y < 0 || y >= kHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  if (x1 > x2) return;
  // The row of the fill starts with the fill colour; a span starting at odd x + y starts with 0.
  StoreChecker(Row(y) + x1, &kCheckerRows.row[fill_][(x1 + y) & 1], x2 - x1 + 1);
}

// A row of pixels in one colour, clipped.
void Screen::ColorSpan(int y, int x1, int x2, int c) {
  if (y < 0 || y >= kHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  if (x1 > x2) return;
  uint8_t* p = Row(y) + x1;
  const int n = x2 - x1 + 1;
  if (n > 32) return (void)std::memset(p, c, size_t(n));
  if (n < 8) {
    for (int i = 0; i < n; ++i) p[i] = uint8_t(c);
    return;
  }
  // The short runs of outlines: words of 8, the last ones ending at the run's end.
  const uint64_t word = uint64_t(c) * 0x0101010101010101u;
  std::memcpy(p, &word, 8);
  std::memcpy(p + n - 8, &word, 8);
  if (n > 16) {
    std::memcpy(p + 8, &word, 8);
    std::memcpy(p + n - 16, &word, 8);
  }
}

void Screen::Bar(int x1, int y1, int x2, int y2) {
  ++generation_;
  Log(DrawCall::Op::kBar, {x1, y1, x2, y2});
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, kHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  // Clipped once; the rows' spans are the same length, their phases alternating.
  const int n = x2 - x1 + 1;
  const uint8_t* const phase[2] = {&kCheckerRows.row[fill_][0], &kCheckerRows.row[fill_][1]};
  uint8_t* to = RowsAcross(y1, y2, y1) + x1;
#if KUDLEN_WIDE_SPANS
  if (n > 64 && wide_spans) {
    const int odd = (x1 + y1) & 1;
    const uint8_t* const phases[2] = {phase[odd], phase[odd ^ 1]};
    return wide_spans == 64 ? StoreRepeatedRows64(to, n, y2 - y1 + 1, phases)
                            : StoreRepeatedRows32(to, n, y2 - y1 + 1, phases);
  }
#endif
  for (int y = y1; y <= y2; ++y, to += kWidth) StoreChecker(to, phase[(x1 + y) & 1], n);
}

void Screen::Line(int x1, int y1, int x2, int y2) {
  ++generation_;
  Log(DrawCall::Op::kLine, {x1, y1, x2, y2});
  DrawLine(x1, y1, x2, y2);
}

void Screen::DrawLine(int x1, int y1, int x2, int y2) {
  if (y1 == y2) return ColorSpan(y1, std::min(x1, x2), std::max(x1, x2), color_);
  const bool inside = x1 >= 0 && x1 < kWidth && x2 >= 0 && x2 < kWidth && y1 >= 0 && y1 < kHeight &&
                      y2 >= 0 && y2 < kHeight;
  const uint8_t ink = uint8_t(color_);  // read once: see EllipseShape
  if (x1 == x2 && inside) {
    for (int y = std::min(y1, y2), end = std::max(y1, y2); y <= end; ++y) Row(y)[x1] = ink;
    return;
  }
  if (inside) {
    return ForEachLinePixel(x1, y1, x2, y2, [&](int x, int y) { Row(y)[x] = ink; });
  }
  ForEachLinePixel(x1, y1, x2, y2, [&](int x, int y) { Plot(x, y, color_); });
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
  const bool inside = x - rx >= 0 && x + rx < kWidth && y - ry >= 0 && y + ry < kHeight;
  if (inside) {
    // A whole shape on the screen, as the game draws most. Rows touch only themselves, so all the
    // fill before all the outline is the same as row by row.
    const ShapePlan& plan = ShapePlan::Of(range, rx, ry);
    uint8_t* const centre = RowsAcross(y - ry, y + ry, y) + x;
    if (fill) {
      const uint8_t* const phase[2] = {&kCheckerRows.row[fill_][(x + y) & 1],
                                       &kCheckerRows.row[fill_][(x + y + 1) & 1]};
      for (const ShapePlan::Span& span : plan.fill)
        StoreChecker(centre + span.at, phase[span.phase], span.n);
    }
    // The colour read once: a store of a pixel could change any byte, the compiler assumes.
    const uint8_t ink = uint8_t(color_);
    for (const int at : plan.outline) centre[at] = ink;
  } else if (top <= bottom) {
    ShapeRuns(
        range, rx, ry, top, bottom,
        [&](int dy, int a, int b) {
          if (fill) FillSpan(y + dy, x + a, x + b);
        },
        [&](int dy, int a, int b) { ColorSpan(y + dy, x + a, x + b, color_); });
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
  // The edges that cross rows, each stepped down the rows from its first on the screen: its
  // crossing of row y is x + rem / den exactly (0 <= rem < den), moved on by step + step_rem /
  // den a row, so no division per row, and the fill's ends are the exact ceiling and floor.
  struct Edge {
    int y0, y1;  // the rows y0 <= y < y1
    int64_t x, rem, den, step, step_rem;
    bool Before(const Edge& o) const { return x != o.x ? x < o.x : rem * o.den < o.rem * den; }
  };
  const int first = std::max(ymin, 0), last = std::min(ymax, kHeight - 1);
  std::vector<Edge> edges;
  edges.reserve(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    Point p = pts[i], q = pts[(i + 1) % pts.size()];
    if (p.y == q.y) continue;
    if (p.y > q.y) std::swap(p, q);
    Edge e{p.y, q.y, 0, 0, q.y - p.y, 0, 0};
    const int64_t run = q.x - p.x, along = int64_t(std::max<int>(p.y, first) - p.y) * run;
    e.x = p.x + FloorDiv(along, e.den);
    e.rem = along - FloorDiv(along, e.den) * e.den;
    e.step = FloorDiv(run, e.den);
    e.step_rem = run - e.step * e.den;
    edges.push_back(e);
  }
  std::vector<const Edge*> xs;
  xs.reserve(edges.size());
  for (int y = first; y <= last; ++y) {
    // Most rows cross two edges: kept in registers, not stored and loaded back.
    const Edge *a = nullptr, *b = nullptr;
    int crossing = 0;
    for (const Edge& e : edges) {
      if (y < e.y0 || y >= e.y1) continue;
      (crossing++ ? b : a) = &e;
      if (crossing > 2) break;
    }
    if (crossing == 2) {
      if (b->Before(*a)) std::swap(a, b);
      FillSpan(y, int(a->x + (a->rem != 0)), int(b->x));
    } else if (crossing > 2) {
      xs.clear();
      for (const Edge& e : edges)
        if (y >= e.y0 && y < e.y1) xs.push_back(&e);
      std::sort(xs.begin(), xs.end(), [](const Edge* l, const Edge* r) { return l->Before(*r); });
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        FillSpan(y, int(xs[i]->x + (xs[i]->rem != 0)), int(xs[i + 1]->x));
    }
    for (Edge& e : edges) {
      if (y < e.y0 || y >= e.y1) continue;
      e.x += e.step;
      e.rem += e.step_rem;
      if (e.rem >= e.den) e.rem -= e.den, ++e.x;
    }
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    DrawLine(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
  if (pts.front().x != pts.back().x || pts.front().y != pts.back().y)
    DrawLine(pts.back().x, pts.back().y, pts.front().x, pts.front().y);
}

void Screen::OutTextXY(int x, int y, std::string_view text) {
  ++generation_;
  Log(DrawCall::Op::kText, {x, y}, {}, text);
  if (text_listener_) [[unlikely]]
    text_listener_(x, y, text);
  if (font_ == kStrokeFont && stroke_font_) {
    auto at = std::find_if(stroke_pixels_.begin(), stroke_pixels_.end(),
                           [&](const StrokePixels& t) { return t.size() == size_; });
    if (at == stroke_pixels_.end())
      at = stroke_pixels_.insert(stroke_pixels_.end(), StrokePixels(*stroke_font_, size_, kWidth));
    const uint8_t ink = uint8_t(color_);
    at->Each(*stroke_font_, x, y, text, [&](const StrokePixels::Glyph& g, int gx, int gy) {
      if (gx + g.left >= 0 && gx + g.right < kWidth && gy + g.top >= 0 && gy + g.bottom < kHeight) {
        uint8_t* const origin = RowsAcross(gy + g.top, gy + g.bottom, gy) + gx;
        for (const int offset : g.offsets) origin[offset] = ink;
      } else {
        for (const auto& [dx, dy] : g.points) Plot(gx + dx, gy + dy, color_);
      }
    });
    return;
  }
  const int cell = 8 * size_;
  const uint64_t ink = uint64_t(color_) * 0x0101010101010101u;
  for (unsigned char c : text) {
    const BitmapGlyph& g = BitmapFontGlyph(c);
    if (size_ == 1 && x >= 0 && x + 8 <= kWidth && y >= 0 && y + 8 <= kHeight) {
      // A glyph row is one 8-byte word: the lit pixels take the colour, the others stay.
      for (int row = 0; row < 8; ++row) {
        if (!g[row]) continue;
        uint8_t* p = Row(y + row) + x;
        uint64_t mask, now;
        std::memcpy(&mask, kGlyphRowMasks.mask[g[row]].data(), 8);
        std::memcpy(&now, p, 8);
        now = (now & ~mask) | (ink & mask);
        std::memcpy(p, &now, 8);
      }
      x += cell;
      continue;
    }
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
