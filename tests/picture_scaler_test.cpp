// The picture into display pixels: every pixel a square of its colour, for each whole factor, for
// rectangles that do and do not line up with the 16-pixel steps, and nothing written outside.
#include "platform/window/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/screen.h"

namespace kudlen::window {
namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;
constexpr uint32_t kUntouched = 0xdeadbeef;

// `margin` pixels all round the picture's place, to see writes outside it; the display's first
// row starts on 64 bytes, so that a margin of 8 puts every row of the picture on 32 bytes (the
// stores past the cache) and a margin of 2 on none.
template <typename Pixel>
void Check(int scale, PictureRect rect, int margin) {
  std::vector<uint8_t> picture(kW * kH);
  for (int i = 0; i < kW * kH; ++i) picture[i] = uint8_t((i * 7 + i / kW) % 16 | (i % 5 == 0) << 4);
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = Pixel(0x01030507u * (i + 1));
  const int width = kW * scale + 2 * margin, height = kH * scale + 2 * margin;
  const int pitch = width * int(sizeof(Pixel));
  std::vector<Pixel> buffer(size_t(width) * height + 64, Pixel(kUntouched));
  const size_t skip = (64 - reinterpret_cast<uintptr_t>(buffer.data()) % 64) % 64 / sizeof(Pixel);
  Pixel* const target = buffer.data() + skip;
  ScalePicture(picture.data(), colours, rect, scale,
               reinterpret_cast<uint8_t*>(target + margin * width + margin), pitch, sizeof(Pixel));
  int wrong = 0;
  for (int y = 0; y < height && wrong < 5; ++y)
    for (int x = 0; x < width && wrong < 5; ++x) {
      const int px = (x - margin) / scale, py = (y - margin) / scale;
      const bool inside = x >= margin && y >= margin && px >= rect.x0 && px < rect.x1 &&
                          py >= rect.y0 && py < rect.y1;
      const Pixel want = inside ? Pixel(colours[picture[py * kW + px] & 15]) : Pixel(kUntouched);
      const Pixel got = target[size_t(y) * width + x];
      if (got != want) {
        ADD_FAILURE() << "scale " << scale << ", display pixel (" << x - margin << ", "
                      << y - margin << "): " << got << ", not " << want;
        ++wrong;
      }
    }
}

TEST(PictureScaler, EveryPixelASquareOfItsColourInsideTheRectangleOnly) {
  const PictureRect rects[] = {
      {0, 0, kW, kH},        // the whole picture
      {8, 100, 40, 164},     // the changed part of a step of an animation
      {3, 5, 37, 6},         // starts and ends between 16-pixel steps, one row
      {16, 7, 45, 9},        // starts on a step, ends between 8-pixel steps
      {624, 470, 640, 480},  // the bottom right corner
  };
  // Each vector form this processor has (AVX2, SSSE3, neither), as other machines take them.
  for (int level = 2, last = -1; level >= 0; --level) {
    const int taken = LimitPictureScalerVectors(level);
    if (taken == last) continue;
    last = taken;
    SCOPED_TRACE(testing::Message() << "vector form " << taken);
    for (int scale = 1; scale <= 4; ++scale)
      for (const PictureRect& rect : rects) {
        SCOPED_TRACE(testing::Message() << "rect " << rect.x0 << "," << rect.y0 << " to " << rect.x1
                                        << "," << rect.y1);
        for (int margin : {2, 8}) {
          Check<uint32_t>(scale, rect, margin);
          Check<uint16_t>(scale, rect, margin);
        }
      }
  }
  LimitPictureScalerVectors(2);
}

// The part of a band that changed: whole 8-pixel columns around every difference in the band's
// rows, nothing for a band drawn over with the same pixels.
TEST(ChangedPart, TheDifferencesInTheBandInWhole8PixelColumns) {
  std::vector<uint8_t> before(kW * kH, 3), now = before;
  now[100 * kW + 9] = 4;
  now[103 * kW + 630] = 5;
  now[300 * kW + 20] = 6;  // outside the bands below but the last
  struct Case {
    int y0, y1;
    PictureRect want;
  } cases[] = {
      {100, 101, {8, 100, 16, 101}},
      {90, 110, {8, 100, 632, 104}},
      {101, 103, {}},  // drawn on, unchanged
      {0, kH, {8, 100, 632, 301}},
  };
  for (const Case& c : cases) {
    const PictureRect got = ChangedPart(before.data(), now.data(), c.y0, c.y1);
    EXPECT_TRUE(got.x0 == c.want.x0 && got.y0 == c.want.y0 && got.x1 == c.want.x1 &&
                got.y1 == c.want.y1)
        << "rows " << c.y0 << " to " << c.y1 << ": " << got.x0 << "," << got.y0 << " to " << got.x1
        << "," << got.y1;
  }
}

}  // namespace
}  // namespace kudlen::window
