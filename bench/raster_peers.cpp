/*
 * Replays recorded drawing calls through the game's own Screen and redraws the same calls with
 * cairo and with pixman, so that the three can be timed on equal work. Both peers draw into 8-bit
 * alpha images in which a byte is the colour number itself, so every source is an alpha value
 * chosen to store that number unchanged. Each call goes through one switch on its op; text and
 * ellipse arguments are first brought to a common form that both peers share. Shapes with a fill
 * and an outline are drawn fill first. The fills are 16 checker tiles made at construction and
 * indexed by fill number.
 */
#include "raster_peers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "driver/graphics.h"
#include "screen/bitmap_font.h"
#include "screen/stroke_font.h"

namespace kudlen::bench {
namespace {

constexpr double kPi = 3.14159265358979323846;
using Op = DrawCall::Op;

// Loaded on the first call and kept for the life of the process. Null means no font could be
// loaded, and TextParts then falls back to the 8 x 8 font.
const StrokeFont* Font() {
  static const std::optional<StrokeFont> font = LoadFontFile(KUDLEN_BUILD_DIR);
  return font ? &*font : nullptr;
}

// A text as what it is drawn of: strokes (the stroked font) or runs of lit pixels on a row (the
// 8 x 8 font, scaled), both in screen pixels.
template <typename LineFn, typename RunFn>
void TextParts(const DrawCall& c, LineFn line, RunFn run) {
  // Only one of the two callbacks is used for a given text, which lets a caller gather everything
  // into one path or one list and draw it once.
  const int x = c.args[0], y = c.args[1];
  if (c.font == kStrokeFont && Font()) {
    // The font's pixels at each size made once, as our screen makes them.
    static std::vector<StrokeFont::SizeTable> sizes;
    auto table =
        std::find_if(sizes.begin(), sizes.end(), [&](auto& t) { return t.size() == c.size; });
    // The iterator is taken from insert, since growing the vector invalidates the one find_if
    // returned.
    if (table == sizes.end())
      table = sizes.insert(sizes.end(), StrokeFont::SizeTable(*Font(), c.size));
    Font()->Draw(x, y, *table, c.text, line);
    return;
  }
  // Stroked text arrives here only when its font is missing; it is then drawn at scale 1, not at
  // c.size, which counts in the other font's sizes.
  const int size = c.font == kStrokeFont ? 1 : c.size;
  for (size_t i = 0; i < c.text.size(); ++i) {
    const BitmapGlyph& g = BitmapFontGlyph(uint8_t(c.text[i]));
    const int gx = x + int(i) * 8 * size;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8;) {
        // The top bit is the leftmost pixel of the glyph's row.
        if (!(g[row] & (0x80 >> col))) {
          ++col;
          continue;
        }
        // Neighbouring lit pixels are joined into one run with both ends included. Bits 00111100
        // give col 2 and end 6: at size 2 the run goes from gx + 4 to gx + 11, and the loop below
        // repeats it on two rows.
        int end = col;
        while (end < 8 && (g[row] & (0x80 >> end))) ++end;
        for (int py = 0; py < size; ++py)
          run(y + row * size + py, gx + col * size, gx + end * size - 1);
        col = end;
      }
  }
}

// Asked only for the ops that reach the default branches of the two DrawOne methods; bars and
// polygons have branches of their own.
bool Filled(Op op) { return op == Op::kPieSlice || op == Op::kSector || op == Op::kFillEllipse; }

struct EllipseArgs {
  int x, y, a0, a1, rx, ry;
  bool full;
};
// Brings the round shapes to one form: centre, start and end angle in degrees, and two radii.
// Shapes with a single radius repeat it, and those without angles get 0 to 360. Any op not named
// falls to the FillEllipse layout, so only round shapes may be passed.
EllipseArgs Ellipse(const DrawCall& c) {
  const auto& a = c.args;
  switch (c.op) {
    case Op::kPieSlice:
      return {a[0], a[1], a[2], a[3], a[4], a[4], false};
    case Op::kSector:
      return {a[0], a[1], a[2], a[3], a[4], a[5], false};
    case Op::kCircle:
      return {a[0], a[1], 0, 360, a[2], a[2], true};
    case Op::kArc:
      return {a[0], a[1], a[2], a[3], a[4], a[4], false};
    default:
      return {a[0], a[1], 0, 360, a[2], a[3], true};
  }
}

}  // namespace

// Colour and fill are set before every call, so a call draws the same whatever came before it.
void ReplayCall(Screen& s, const DrawCall& c) {
  s.SetColor(c.color);
  s.SetFillColor(c.fill);
  const auto& a = c.args;
  switch (c.op) {
    case Op::kBar:
      return s.Bar(a[0], a[1], a[2], a[3]);
    case Op::kPieSlice:
      return s.PieSlice(a[0], a[1], a[2], a[3], a[4]);
    case Op::kSector:
      return s.Sector(a[0], a[1], a[2], a[3], a[4], a[5]);
    case Op::kCircle:
      return s.Circle(a[0], a[1], a[2]);
    case Op::kArc:
      return s.Arc(a[0], a[1], a[2], a[3], a[4]);
    case Op::kFillEllipse:
      return s.FillEllipse(a[0], a[1], a[2], a[3]);
    case Op::kFillPoly:
      return s.FillPoly(c.points);
    case Op::kLine:
      return s.Line(a[0], a[1], a[2], a[3]);
    case Op::kPutPixel:
      // A pixel's colour is its third argument, not c.color.
      return s.PutPixel(a[0], a[1], a[2]);
    case Op::kText:
      // The style is set only when it differs from the screen's, so a row of labels in one font
      // and size sets it once.
      if (s.font() != c.font || s.text_size() != c.size) s.SetTextStyle(c.font, 0, c.size);
      return s.OutTextXY(a[0], a[1], c.text);
  }
}

// ---- cairo ----

CairoScreen::CairoScreen()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, Screen::kWidth, Screen::kHeight)),
      cr_(cairo_create(surface_)) {
  // Partial coverage would scale the alpha and so store a different colour number; without
  // antialiasing a pixel is either replaced or left alone.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  // Colour 0 is alpha 0, which the default OVER operator would leave invisible. SOURCE overwrites
  // the pixel, so black can be drawn.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_line_width(cr_, 1);
  // Square caps reach half a pixel past each end, so the end pixels, addressed by their centres,
  // are covered too.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
  for (int f = 0; f < 16; ++f) {
    // The fill prepared as two screen rows, as ours is prepared (see CheckerTile).
    checker_surface_[f] = cairo_image_surface_create(CAIRO_FORMAT_A8, kTileWidth, 2);
    unsigned char* d = cairo_image_surface_get_data(checker_surface_[f]);
    // Cairo chooses the stride, which may be wider than the tile, so rows are addressed through
    // it.
    const int stride = cairo_image_surface_get_stride(checker_surface_[f]);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < kTileWidth; ++x) d[y * stride + x] = (x + y) % 2 ? 0 : uint8_t(f);
    // Cairo must be told that the bytes were written behind its back before it reads the surface.
    cairo_surface_mark_dirty(checker_surface_[f]);
    checker_[f] = cairo_pattern_create_for_surface(checker_surface_[f]);
    // The repeat is anchored at the screen's origin, so a pixel gets the fill colour where x + y
    // is even, wherever the shape lies, and adjoining fills match.
    cairo_pattern_set_extend(checker_[f], CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(checker_[f], CAIRO_FILTER_NEAREST);
  }
}

CairoScreen::~CairoScreen() {
  for (int f = 0; f < 16; ++f) {
    cairo_pattern_destroy(checker_[f]);
    cairo_surface_destroy(checker_surface_[f]);
  }
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

const uint8_t* CairoScreen::pixels() const {
  // Finishes any pending drawing; the bytes may be read directly only after a flush.
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void CairoScreen::Checker(int fill) { cairo_set_source(cr_, checker_[fill]); }
// The alpha is picked so that the stored byte equals the colour: 15 / 255 is kept as 15.
void CairoScreen::Solid(int color) { cairo_set_source_rgba(cr_, 0, 0, 0, color / 255.0); }

void CairoScreen::Draw(const std::vector<DrawCall>& calls) {
  for (const DrawCall& c : calls) DrawOne(c);
}

void CairoScreen::DrawOne(const DrawCall& c) {
  const auto& a = c.args;
  cairo_new_path(cr_);
  switch (c.op) {
    case Op::kBar:
      // Corners come in any order and both belong to the bar: 430,200 to 415,250 becomes x 415, y
      // 200, 16 wide and 51 high.
      cairo_rectangle(cr_, std::min(a[0], a[2]), std::min(a[1], a[3]), std::abs(a[2] - a[0]) + 1,
                      std::abs(a[3] - a[1]) + 1);
      Checker(c.fill);
      cairo_fill(cr_);
      return;
    case Op::kFillPoly:
      // Adding 0.5 moves whole coordinates to pixel centres, so a line one unit wide covers one
      // row of pixels and not halves of two.
      for (const Point& p : c.points) cairo_line_to(cr_, p.x + 0.5, p.y + 0.5);
      cairo_close_path(cr_);
      Checker(c.fill);
      // The path is kept so that the outline can be stroked along it, over the fill.
      cairo_fill_preserve(cr_);
      Solid(c.color);
      cairo_stroke(cr_);
      return;
    case Op::kLine:
      cairo_move_to(cr_, a[0] + 0.5, a[1] + 0.5);
      cairo_line_to(cr_, a[2] + 0.5, a[3] + 0.5);
      Solid(c.color);
      cairo_stroke(cr_);
      return;
    case Op::kPutPixel:
      cairo_rectangle(cr_, a[0], a[1], 1, 1);
      Solid(a[2]);
      cairo_fill(cr_);
      return;
    case Op::kText: {
      // Records which callback TextParts used: strokes are open lines and must be stroked, runs
      // are rectangles and must be filled. A text with no lit pixels leaves the path empty and
      // draws nothing.
      bool strokes = false;
      TextParts(
          c,
          [&](int x1, int y1, int x2, int y2) {
            cairo_move_to(cr_, x1 + 0.5, y1 + 0.5);
            cairo_line_to(cr_, x2 + 0.5, y2 + 0.5);
            strokes = true;
          },
          [&](int y, int x1, int x2) { cairo_rectangle(cr_, x1, y, x2 - x1 + 1, 1); });
      Solid(c.color);
      strokes ? cairo_stroke(cr_) : cairo_fill(cr_);
      return;
    }
    default: {
      const EllipseArgs e = Ellipse(c);
      // Angles equal modulo 360 mean the whole ellipse, drawn without radii to the centre: 0 to
      // 360 is one case, 360 to 360 another. The second % 360 brings negative angles into range,
      // so -90 counts as 270.
      const bool whole = ((e.a0 % 360) + 360) % 360 == ((e.a1 % 360) + 360) % 360;
      cairo_save(cr_);
      cairo_translate(cr_, e.x + 0.5, e.y + 0.5);
      // A scale of 0 cannot be inverted and would put the context into a lasting error state, so a
      // zero radius is drawn as 1.
      cairo_scale(cr_, std::max(e.rx, 1), std::max(e.ry, 1));
      if (whole) {
        cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
      } else {
        // Starting at the centre makes the arc call add the first radius, and closing the path
        // adds the second. A plain arc has neither.
        if (Filled(c.op)) cairo_move_to(cr_, 0, 0);
        // Counter-clockwise on the screen is clockwise in cairo's y-down space.
        cairo_arc_negative(cr_, 0, 0, 1, -e.a0 * kPi / 180, -e.a1 * kPi / 180);
        if (Filled(c.op)) cairo_close_path(cr_);
      }
      // Restored before painting, while the path stays: otherwise the line width and the checker
      // tile would be stretched by the radii.
      cairo_restore(cr_);
      if (Filled(c.op)) {
        Checker(c.fill);
        cairo_fill_preserve(cr_);
      }
      Solid(c.color);
      cairo_stroke(cr_);
    }
  }
}

// ---- pixman ----

PixmanScreen::PixmanScreen()
    : bits_(Screen::kWidth * Screen::kHeight),
      image_(pixman_image_create_bits(PIXMAN_a8, Screen::kWidth, Screen::kHeight,
                                      reinterpret_cast<uint32_t*>(bits_.data()), Screen::kWidth)) {
  for (int f = 0; f < 16; ++f) {
    // The fill prepared as two screen rows, as ours is prepared (kTileWidth is a whole number of
    // 32-bit words, as pixman's rows must be).
    auto& b = checker_bits_[f];
    // The image made below points into this vector, which must not be resized while the image
    // lives.
    b.resize(2 * kTileWidth);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < kTileWidth; ++x) b[y * kTileWidth + x] = (x + y) % 2 ? 0 : uint8_t(f);
    checker_[f] = pixman_image_create_bits(PIXMAN_a8, kTileWidth, 2,
                                           reinterpret_cast<uint32_t*>(b.data()), kTileWidth);
    pixman_image_set_repeat(checker_[f], PIXMAN_REPEAT_NORMAL);
  }
}

PixmanScreen::~PixmanScreen() {
  // Only the images are released here; their pixels belong to the vectors they were made over.
  for (auto* c : checker_) pixman_image_unref(c);
  pixman_image_unref(image_);
}

void PixmanScreen::Draw(const std::vector<DrawCall>& calls) {
  for (const DrawCall& c : calls) DrawOne(c);
}

// Fills all the boxes with one composite over their common extents, the boxes themselves serving
// as the clip. The source offset equals the destination's, which keeps the checker in step with
// the screen's origin as in kBar.
void PixmanScreen::CheckerBoxes(int fill, const std::vector<pixman_box32_t>& boxes) {
  if (boxes.empty()) return;
  pixman_region32_t region;
  pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
  // Points into the region, so it may be used only until the region is released.
  const pixman_box32_t* e = pixman_region32_extents(&region);
  pixman_image_set_clip_region32(image_, &region);
  pixman_image_composite32(PIXMAN_OP_SRC, checker_[fill], nullptr, image_, e->x1, e->y1, 0, 0,
                           e->x1, e->y1, e->x2 - e->x1, e->y2 - e->y1);
  // Without this reset, later drawing would stay confined to these boxes.
  pixman_image_set_clip_region32(image_, nullptr);
  pixman_region32_fini(&region);
}

// The list is clipped and compacted in place, so the caller's boxes are spent afterwards. Writing
// never overtakes reading, since n grows by at most one for each box read.
void PixmanScreen::SolidBoxes(int color, std::vector<pixman_box32_t>& boxes) {
  // pixman fills boxes as given: clipped here.
  size_t n = 0;
  for (const pixman_box32_t& b : boxes) {
    const pixman_box32_t c{std::max(b.x1, 0), std::max(b.y1, 0), std::min(b.x2, Screen::kWidth),
                           std::min(b.y2, Screen::kHeight)};
    if (c.x1 < c.x2 && c.y1 < c.y2) boxes[n++] = c;
  }
  if (n == 0) return;
  // Channels are 16 bits wide; multiplying by 257 repeats the byte, so 15 becomes 0x0F0F and is
  // stored as 15 again.
  const pixman_color_t colour{0, 0, 0, uint16_t(color * 257)};
  pixman_image_fill_boxes(PIXMAN_OP_SRC, image_, &colour, int(n), boxes.data());
}

namespace {

// The pixels of a line as boxes, one per run along a row.
void LineBoxes(int x1, int y1, int x2, int y2, std::vector<pixman_box32_t>& out) {
  // Bresenham's line with dy kept negative, so one error term serves every direction. From 0,0 to
  // 3,1 it gives x 0 to 1 on row 0 and x 2 to 3 on row 1, thus two boxes.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1, dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1,
      err = dx + dy;
  int run = x1;
  for (;;) {
    const int x = x1, y = y1;
    const bool last = x1 == x2 && y1 == y2;
    // Both tests below use this value from before the step, so x and y may advance together on a
    // diagonal.
    const int e2 = 2 * err;
    if (!last) {
      if (e2 >= dy) err += dy, x1 += sx;
      if (e2 <= dx) err += dx, y1 += sy;
    }
    if (last || y1 != y) {
      // A line going left has its run's start at the right, hence min and max. Boxes exclude their
      // right and bottom edges, hence the + 1.
      out.push_back({std::min(run, x), y, std::max(run, x) + 1, y + 1});
      run = x1;
    }
    if (last) return;
  }
}

}  // namespace

void PixmanScreen::DrawOne(const DrawCall& c) {
  const auto& a = c.args;
  // The two lists are members, so their memory is reused from call to call; they must be emptied
  // here or the preceding shape would be drawn again.
  fill_boxes_.clear();
  line_boxes_.clear();
  switch (c.op) {
    case Op::kBar: {
      const int x = std::min(a[0], a[2]), y = std::min(a[1], a[3]);
      pixman_image_composite32(PIXMAN_OP_SRC, checker_[c.fill], nullptr, image_, x, y, 0, 0, x, y,
                               std::abs(a[2] - a[0]) + 1, std::abs(a[3] - a[1]) + 1);
      return;
    }
    case Op::kLine:
      LineBoxes(a[0], a[1], a[2], a[3], line_boxes_);
      return SolidBoxes(c.color, line_boxes_);
    case Op::kPutPixel:
      line_boxes_.push_back({a[0], a[1], a[0] + 1, a[1] + 1});
      return SolidBoxes(a[2], line_boxes_);
    case Op::kText:
      TextParts(
          c, [&](int x1, int y1, int x2, int y2) { LineBoxes(x1, y1, x2, y2, line_boxes_); },
          [&](int y, int x1, int x2) {
            line_boxes_.push_back({x1, y, x2 + 1, y + 1});
          });
      return SolidBoxes(c.color, line_boxes_);
    case Op::kFillPoly: {
      // Rows of the polygon by crossings, then its edges.
      int ymin = 1 << 30, ymax = -(1 << 30);
      for (const Point& p : c.points)
        ymin = std::min<int>(ymin, p.y), ymax = std::max<int>(ymax, p.y);
      for (int y = ymin; y <= ymax; ++y) {
        double xs[8];
        int n = 0;
        // Edges join consecutive points and the last is not joined to the first, so a closed shape
        // must repeat its first point, as the roof does. At most eight crossings are kept for a
        // row.
        for (size_t i = 0; i + 1 < c.points.size() && n < 8; ++i) {
          Point p = c.points[i], q = c.points[i + 1];
          if (p.y == q.y) continue;
          if (p.y > q.y) std::swap(p, q);
          // An edge owns its top row but not its bottom one, so a corner between two edges going
          // down is counted once and crossings pair up. On the roof's row 95 they are 85 and 175,
          // and the box runs from 85 to 176.
          if (y < p.y || y >= q.y) continue;
          xs[n++] = p.x + double(y - p.y) * (q.x - p.x) / (q.y - p.y);
        }
        std::sort(xs, xs + n);
        for (int i = 0; i + 1 < n; i += 2)
          fill_boxes_.push_back({int(std::ceil(xs[i])), y, int(std::floor(xs[i + 1])) + 1, y + 1});
      }
      CheckerBoxes(c.fill, fill_boxes_);
      for (size_t i = 0; i + 1 < c.points.size(); ++i)
        LineBoxes(c.points[i].x, c.points[i].y, c.points[i + 1].x, c.points[i + 1].y, line_boxes_);
      return SolidBoxes(c.color, line_boxes_);
    }
    default: {
      // Rows of the ellipse within the box of the arc's angles, the outline as the rows' ends.
      const EllipseArgs e = Ellipse(c);
      int bx1 = e.x - e.rx, bx2 = e.x + e.rx, by1 = e.y - e.ry, by2 = e.y + e.ry;
      const int a0 = ((e.a0 % 360) + 360) % 360, a1 = ((e.a1 % 360) + 360) % 360;
      if (a0 != a1) {
        // The range may pass through 0: 180 to 360 arrives as 180 to 0 and contains 180, 270 and
        // 0.
        auto within = [&](int t) { return a0 < a1 ? t >= a0 && t <= a1 : t >= a0 || t <= a1; };
        // The extremes are sought among the centre, the two ends of the arc and the axis
        // directions it passes. For the bowl at 200,260 with radii 50 and 20, from 180 to 360,
        // that gives x 150 to 250 and a bottom row of 280.
        double xs[6] = {0, std::cos(a0 * kPi / 180), std::cos(a1 * kPi / 180)};
        double ys[6] = {0, std::sin(a0 * kPi / 180), std::sin(a1 * kPi / 180)};
        int n = 3;
        for (int t : {0, 90, 180, 270})
          if (within(t) && n < 6)
            xs[n] = std::cos(t * kPi / 180), ys[n++] = std::sin(t * kPi / 180);
        bx1 = e.x + int(std::floor(*std::min_element(xs, xs + n) * e.rx));
        bx2 = e.x + int(std::ceil(*std::max_element(xs, xs + n) * e.rx));
        // Angles count upwards while rows count downwards, so the largest sine gives the top row.
        by1 = e.y - int(std::ceil(*std::max_element(ys, ys + n) * e.ry));
        by2 = e.y - int(std::floor(*std::min_element(ys, ys + n) * e.ry));
      }
      // Half the width of the row dy from the centre, or -1 outside the ellipse. With ry 0 the
      // single row has the full rx, and the division by zero is avoided.
      auto half = [&](int dy) {
        if (dy < -e.ry || dy > e.ry) return -1;
        const double f = e.ry == 0 ? 1 : 1 - double(dy) * dy / (double(e.ry) * e.ry);
        return int(std::lround(e.rx * std::sqrt(std::max(0.0, f))));
      };
      for (int dy = std::max(-e.ry, by1 - e.y); dy <= std::min(e.ry, by2 - e.y); ++dy) {
        // Offsets up to inner are interior: not the row's end, and covered in the rows above and
        // below. With both radii 5 and dy 4, w is 3 and the neighbours are 4 and 0, so inner is 0
        // and the outline takes offsets 1 to 3 on each side, leaving no gaps where the curve is
        // flat.
        const int w = half(dy), inner = std::min({w - 1, half(dy - 1), half(dy + 1)});
        const int l = std::max(e.x - w, bx1), r = std::min(e.x + w, bx2), y = e.y + dy;
        if (l > r) continue;
        if (Filled(c.op)) fill_boxes_.push_back({l, y, r + 1, y + 1});
        // No interior pixel, as in the top and bottom rows: the whole row is outline.
        if (inner < 0) {
          line_boxes_.push_back({l, y, r + 1, y + 1});
        } else {
          if (e.x - inner - 1 >= l) line_boxes_.push_back({l, y, e.x - inner, y + 1});
          if (e.x + inner + 1 <= r) line_boxes_.push_back({e.x + inner + 1, y, r + 1, y + 1});
        }
      }
      // The fill covers the outline's pixels too, so the outline must come second.
      if (Filled(c.op)) CheckerBoxes(c.fill, fill_boxes_);
      SolidBoxes(c.color, line_boxes_);
    }
  }
}

}  // namespace kudlen::bench
