// The game's screen: a 640 x 480 framebuffer of palette indices with the global graphics state
// (drawing colour, fill colour, text style) and the drawing primitives the game is made of.
// Every primitive draws over what is there and is clipped at the screen edges. Filled shapes use
// the checker fill anchored to the screen: pixel (x, y) takes the fill colour where x + y is even
// and black where it is odd, so fill colour 0 is solid black and refills match pixel for pixel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/stroke_font.h"
#include "screen/stroke_pixels.h"

namespace kudlen {

struct Point {
  int16_t x;
  int16_t y;
};

enum Font : int { kBitmapFont = 0, kStrokeFont = 2 };

// One drawing call as the game made it, with the state it drew with: what the benchmarks replay
// to other rasterisers.
struct DrawCall {
  enum class Op : uint8_t {
    kBar,
    kPieSlice,
    kSector,
    kCircle,
    kArc,
    kFillEllipse,
    kFillPoly,
    kLine,
    kPutPixel,
    kText
  };
  Op op;
  int color, fill, font, size;
  std::array<int, 6> args{};  // in the order of the call's parameters
  std::vector<Point> points;  // FillPoly's
  std::string text;           // OutTextXY's
};

class Screen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  using Pixels = std::array<uint8_t, kWidth * kHeight>;

  static constexpr int MaxX() { return kWidth - 1; }
  static constexpr int MaxY() { return kHeight - 1; }

  // The widest stores the checker's long spans are stored in: 64 or 32 bytes where the processor
  // has them, else 0 (16-byte stores). A test narrows them, so that every form is drawn and
  // checked on a machine that has the widest; bytes above what the processor has are not taken.
  static int WideSpans();
  static void LimitWideSpans(int bytes);

  // Graphics state.
  void SetColor(int c) { color_ = c & 15; }
  void SetFillColor(int c) { fill_ = c & 15; }  // the checker fill in colour c
  int color() const { return color_; }
  int fill_color() const { return fill_; }
  // Font 0 is the 8 x 8 bitmap font at 8 * size pixels a glyph; font 2 the stroked font handed
  // over by SetStrokeFont, or font 0 at size 1 when there is none.
  void SetTextStyle(int font, int direction, int size);
  int font() const { return font_; }
  int text_size() const { return size_; }

  // Primitives. Angles in degrees, counter-clockwise from 3 o'clock; a0 == a1 is the full circle.
  void Bar(int x1, int y1, int x2, int y2);
  void PieSlice(int x, int y, int a0, int a1, int r);
  void Sector(int x, int y, int a0, int a1, int rx, int ry);
  void Circle(int x, int y, int r);
  void Arc(int x, int y, int a0, int a1, int r);
  void FillEllipse(int x, int y, int rx, int ry);
  void FillPoly(std::span<const Point> points);
  void Line(int x1, int y1, int x2, int y2);
  void PutPixel(int x, int y, int c);
  void OutTextXY(int x, int y, std::string_view text);

  // For presenting only: the game itself never reads the screen back.
  const Pixels& pixels() const { return pixels_; }
  // Counts drawing calls, so that a front end can tell whether there is anything new to show.
  uint64_t generation() const { return generation_; }
  // The band of rows y0 .. y1 - 1 drawn on since the screen was at generation `since` (as
  // generation() gave it then; ~0 for the whole screen): a front end sends only these rows. Each
  // row is marked as it is written (Row), so no primitive can leave a changed row out. Drawn on is
  // not changed: a row drawn over with the same pixels is in the band too.
  struct Rows {
    int y0 = 0, y1 = 0;  // y1 excluded
    bool empty() const { return y0 >= y1; }
  };
  Rows ChangedSince(uint64_t since) const;
  // Appends every drawing call from here on to `log` (nullptr: no more), for benchmarks.
  void SetCallLog(std::vector<DrawCall>* log) { call_log_ = log; }
  // Called with every text drawn from here on, where it was put and what it says (empty: no
  // more), for a front end that mirrors the game's words for a screen reader.
  using TextListener = std::function<void(int x, int y, std::string_view text)>;
  void SetTextListener(TextListener listener) { text_listener_ = std::move(listener); }
  // The stroked font of font 2. The screen reads no file: the graphics start loads LITT.CHR and
  // hands it over here (nullopt when it could not be loaded).
  void SetStrokeFont(std::optional<StrokeFont> font) {
    stroke_pixels_.clear();
    stroke_font_ = std::move(font);
  }

 private:
  // Every pixel is written through this: row y (on the screen), marked as drawn on now.
  uint8_t* Row(int y) {
    row_generation_[size_t(y)] = generation_;
    return &pixels_[size_t(y) * kWidth];
  }
  // Rows from to to (on the screen) marked as drawn on now, and row y's pixels: for a shape stored
  // through one pointer across those rows.
  uint8_t* RowsAcross(int from, int to, int y) {
    for (int r = from; r <= to; ++r) row_generation_[size_t(r)] = generation_;
    return pixels_.data() + size_t(y) * kWidth;
  }
  void Plot(int x, int y, int c) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) Row(y)[x] = uint8_t(c);
  }
  void FillPixel(int x, int y) { Plot(x, y, ((x + y) & 1) ? 0 : fill_); }
  void Log(DrawCall::Op op, std::array<int, 6> args, std::span<const Point> points = {},
           std::string_view text = {}) {
    if (call_log_) [[unlikely]]
      AppendCall(op, args, points, text);
  }
  void AppendCall(DrawCall::Op op, std::array<int, 6> args, std::span<const Point> points,
                  std::string_view text);
  void DrawLine(int x1, int y1, int x2, int y2);
  void FillSpan(int y, int x1, int x2);
  void ColorSpan(int y, int x1, int x2, int c);
  void EllipseShape(int x, int y, int a0, int a1, int rx, int ry, bool fill, bool radii);

  alignas(64) Pixels pixels_{};  // rows start aligned to the widest stores (640 = 10 x 64)
  int color_ = 15;
  int fill_ = 15;
  int font_ = kBitmapFont;
  int size_ = 1;
  uint64_t generation_ = 0;
  std::array<uint64_t, kHeight> row_generation_{};  // the generation each row was last drawn in
  std::vector<DrawCall>* call_log_ = nullptr;
  TextListener text_listener_;
  std::optional<StrokeFont> stroke_font_;
  // The stroked font's glyphs' pixels at the sizes drawn so far (the game uses two or three).
  std::vector<StrokePixels> stroke_pixels_;
};

}  // namespace kudlen
