// The cells kudlen-terminal shows a picture as, from its own placement and scale-down
// (platform/terminal/half_blocks.h), for the terminal test to hold the last picture it read back
// against. usage: kudlen-half-block-cells COLUMNS ROWS < RGB
// RGB: a 640 x 480 picture of at most 16 colours (the game's palette) as 8-bit red, green, blue
// bytes (ImageMagick's `convert PNG -depth 8 rgb:-`); its colours are the palette it is scaled
// with. Prints the placement, "COLUMN ROW COLUMNS ROWS", then a line a row of cells, each cell its
// upper and lower colour as "RRGGBB/RRGGBB", separated by spaces.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/terminal/half_blocks.h"

int main(int argc, char** argv) {
  using namespace kudlen;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s COLUMNS ROWS < RGB\n", argv[0]);
    return 2;
  }
  const terminal::Placement place = terminal::Place(std::atoi(argv[1]), std::atoi(argv[2]));
  std::vector<unsigned char> rgb(size_t(Screen::kWidth) * Screen::kHeight * 3 + 1);
  if (std::fread(rgb.data(), 1, rgb.size(), stdin) != rgb.size() - 1) {
    std::fprintf(stderr, "%s: the picture is not 640 x 480 RGB bytes\n", argv[0]);
    return 2;
  }
  std::array<Rgb, 16> palette{};
  int colours = 0;
  Screen::Pixels pixels{};
  for (size_t i = 0; i < pixels.size(); ++i) {
    const Rgb c{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    int index = 0;
    while (index < colours && !terminal::Same(palette[size_t(index)], c)) ++index;
    if (index == colours) {
      if (colours == 16) {
        std::fprintf(stderr, "%s: the picture has more than 16 colours\n", argv[0]);
        return 2;
      }
      palette[size_t(colours++)] = c;
    }
    pixels[i] = uint8_t(index);
  }
  const terminal::Cells cells = terminal::ScaleDown(pixels, palette, place);
  std::printf("%d %d %d %d\n", place.column, place.row, place.columns, place.rows);
  for (int row = 0; row < place.rows; ++row)
    for (int x = 0; x < place.columns; ++x) {
      const terminal::Cell& c = cells[size_t(row) * size_t(place.columns) + size_t(x)];
      std::printf("%02X%02X%02X/%02X%02X%02X%c", c.upper.r, c.upper.g, c.upper.b, c.lower.r,
                  c.lower.g, c.lower.b, x + 1 == place.columns ? '\n' : ' ');
    }
  return 0;
}
