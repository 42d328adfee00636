// The picture's size in a room of any size: sharp at a whole factor where that fills at least nine
// tenths of the largest 4:3 picture's width, else that largest picture, from the next whole factor
// smoothed down; and the smoothing itself: every display pixel blends the enlarged picture's
// nearest pixels, the game's columns come out equally wide, and a change reaches only the display
// pixels Reach names.
#include "platform/picture_fit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/window/picture_scaler.h"
#include "screen/screen.h"

namespace kudlen::window {
namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;

TEST(PictureFit, RoomsOfEverySize) {
  struct Case {
    int room_w, room_h;
    int factor, width, height;
    bool smoothed;
  };
  const Case cases[] = {
      {640, 480, 1, 640, 480, false},      // the picture's own size
      {1280, 960, 2, 1280, 960, false},    // a whole factor
      {700, 520, 1, 640, 480, false},      // 640 of 693: more than nine tenths, sharp
      {1200, 900, 2, 1200, 900, true},     // 640 of 1200 would fill half of it
      {1000, 620, 2, 826, 620, true},      // the height decides
      {900, 800, 2, 900, 675, true},       // the width decides
      {1920, 1080, 3, 1440, 1080, true},   // 1280 of 1440 is less than nine tenths
      {2560, 1440, 3, 1920, 1440, false},  // 3 x 640 = 1920
      {1400, 1050, 2, 1280, 960, false},   // 1280 of 1400: just over nine tenths
      {1430, 1080, 3, 1430, 1073, true},   // 1280 of 1430: just under
      {320, 240, 1, 320, 240, true},       // smaller than the picture: smoothed down from 1x
  };
  for (const Case& c : cases) {
    const PictureFit fit = FitPicture(c.room_w, c.room_h);
    EXPECT_EQ(fit.factor, c.factor) << c.room_w << " x " << c.room_h;
    EXPECT_EQ(fit.width, c.width) << c.room_w << " x " << c.room_h;
    EXPECT_EQ(fit.height, c.height) << c.room_w << " x " << c.room_h;
    EXPECT_EQ(fit.smoothed(), c.smoothed) << c.room_w << " x " << c.room_h;
    EXPECT_LE(fit.width, std::max(c.room_w, 1));
    EXPECT_LE(fit.height, std::max(c.room_h, 1));
  }
}

// The scaler's output for a picture, 4 bytes a pixel, 8 bits a colour.
struct Smoothed {
  PictureFit fit;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * fit.width + x]; }
};

std::array<Rgb, 16> Palette() {
  std::array<Rgb, 16> palette{};
  for (int i = 0; i < 16; ++i)
    palette[i] = {uint8_t(i * 17), uint8_t(255 - i * 16), uint8_t(i * 5)};
  return palette;
}

Smoothed Smooth(const std::vector<uint8_t>& picture, int room_w, int room_h,
                PictureRect rect = {0, 0, kW, kH}, std::vector<uint32_t> start = {}) {
  Smoothed out{FitPicture(room_w, room_h), {}};
  SmoothScaler scaler;
  scaler.Prepare(out.fit, Palette(), {0xff0000, 0xff00, 0xff, 4});
  out.pixels = start.empty()
                   ? std::vector<uint32_t>(size_t(out.fit.width) * out.fit.height, 0xdeadbeef)
                   : start;
  scaler.Draw(picture.data(), scaler.Reach(rect), reinterpret_cast<uint8_t*>(out.pixels.data()),
              out.fit.width * 4);
  return out;
}

uint32_t Packed(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

TEST(SmoothScaler, InsideAPixelItsColourAtItsEdgesABlend) {
  // Columns of colours 1 and 9, one game pixel each (as a checker fill's row).
  std::vector<uint8_t> picture(kW * kH);
  for (int i = 0; i < kW * kH; ++i) picture[i] = (i % kW) % 2 ? 9 : 1;
  const auto palette = Palette();
  for (auto [w, h] : {std::pair{1200, 900}, {1000, 620}, {900, 700}, {1000, 740}, {1024, 768}}) {
    const Smoothed s = Smooth(picture, w, h);
    ASSERT_TRUE(s.fit.smoothed());
    const double step = double(s.fit.width) / kW;  // display pixels a game column
    // How much of colour 9 each display column holds, 0 to 1.
    std::vector<double> nine(s.fit.width);
    for (int x = 0; x < s.fit.width; ++x) {
      const uint32_t p = s.at(x, s.fit.height / 2);
      ASSERT_NE(p, 0xdeadbeefu) << "display column " << x << " was not drawn";
      nine[x] = double(int(p >> 16 & 255) - palette[1].r) / (palette[9].r - palette[1].r);
      // A display column that lies inside one game column shows its colour as it is.
      const int game = int(x / step);
      if (int((x + 1) / step - 1e-9) == game) {
        EXPECT_EQ(p, Packed(palette[picture[game]])) << w << " x " << h << ", column " << x;
      }
    }
    // Colour 9's game columns each come out equally wide: the colour held between the middles of
    // a column's two neighbours is its width, to the rounding of the colour, where drawing each
    // game pixel as whole display pixels makes some a whole pixel wider than others.
    for (int g = 3; g < kW - 2; g += 2) {
      double got = 0;
      for (int x = 0; x < s.fit.width; ++x)
        if (x + 0.5 >= (g - 0.5) * step && x + 0.5 < (g + 1.5) * step) got += nine[x];
      EXPECT_NEAR(got, step, 0.02) << w << " x " << h << ", game column " << g;
    }
  }
}

TEST(SmoothScaler, AChangeReachesOnlyTheDisplayPixelsReachNames) {
  std::vector<uint8_t> before(kW * kH), after;
  for (int i = 0; i < kW * kH; ++i) before[i] = uint8_t((i * 7 + i / kW) % 16);
  after = before;
  const PictureRect changed{100, 50, 117, 61};
  for (int y = changed.y0; y < changed.y1; ++y)
    for (int x = changed.x0; x < changed.x1; ++x) after[y * kW + x] ^= 5;
  for (auto [w, h] : {std::pair{1000, 620}, {1920, 1080}, {900, 800}}) {
    const Smoothed whole_before = Smooth(before, w, h);
    const Smoothed whole_after = Smooth(after, w, h);
    // The change drawn over the old picture equals the new picture drawn whole.
    const Smoothed patched = Smooth(after, w, h, changed, whole_before.pixels);
    EXPECT_EQ(patched.pixels, whole_after.pixels) << w << " x " << h;
  }
}

}  // namespace
}  // namespace kudlen::window
