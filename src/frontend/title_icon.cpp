#include "frontend/title_icon.h"

#include <cmath>
#include <memory>

#include "driver/screens.h"
#include "screen/ega_palette.h"

namespace kudlen::frontend {
namespace {

// The icon's square holds the title's KUD over its LEN, with the picture's own margin.
constexpr int kLetters = kTitleKudRight - kTitleLeft + 1, kHeight = kTitleBottom - kTitleTop + 1;
constexpr int kRowGap = 28, kMargin = 36;
constexpr int kSide = kMargin + kHeight + kRowGap + kHeight + kMargin;  // 492
constexpr int kShift = kTitleLenLeft - kTitleLeft;                      // from K to L
constexpr int kInset = (kSide - kLetters) / 2;

// The title pixel that icon square point (x, y) shows, or -1 for the black around the letters.
// Shrunk, the letters' checkered fills would break up into stripes, so a point where the checker
// is black moves to the next pixel to its right, which shows the fill's colour.
int Source(int x, int y, bool shrunk) {
  int row_top = kMargin;
  int from_x = kTitleLeft;
  if (y >= kMargin + kHeight + kRowGap / 2) {
    row_top = kMargin + kHeight + kRowGap;
    from_x += kShift;
  }
  if (x < kInset || x >= kInset + kLetters) return -1;
  int tx = from_x + x - kInset;
  const int ty = kTitleTop + y - row_top;
  if (ty < kTitleTop || ty > kTitleBottom) return -1;
  if (shrunk && (tx + ty) % 2 != 0) ++tx;
  return ty * Screen::kWidth + tx;
}

}  // namespace

std::vector<uint8_t> TitleIcon(const Screen::Pixels& title, int size) {
  std::vector<uint8_t> icon(size_t(size) * size, 0);
  const double step = double(kSide) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Nearest neighbour: the title pixel under the icon pixel's centre.
      const int at =
          Source(int(std::floor((x + 0.5) * step)), int(std::floor((y + 0.5) * step)), step > 1);
      if (at >= 0) icon[size_t(y) * size + x] = title[size_t(at)];
    }
  return icon;
}

std::vector<uint32_t> TitleIconArgb(int size) {
  auto screen = std::make_unique<Screen>();
  ShowOpeningPicture(*screen);
  const std::vector<uint8_t> icon = TitleIcon(screen->pixels(), size);
  std::vector<uint32_t> argb(icon.size());
  for (size_t i = 0; i < icon.size(); ++i) {
    const Rgb c = kEgaPalette[icon[i] & 15];
    argb[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }
  return argb;
}

}  // namespace kudlen::frontend
