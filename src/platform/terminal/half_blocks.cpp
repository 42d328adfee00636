#include "platform/terminal/half_blocks.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>

namespace kudlen::terminal {

Placement Place(int columns, int rows) {
  // Pixels: `columns` wide, twice `rows` high; the largest 4:3 inside, on whole cells, and never
  // more pixels than the screen has (a terminal of more than 640 columns shows it at its size).
  int height = std::min({rows * 2, columns * 3 / 4, Screen::kHeight}) / 2 * 2;
  int width = height * 4 / 3;
  if (width < 4 || height < 4) return {};
  return {(columns - width) / 2, (rows - height / 2) / 2, width, height / 2};
}

Cells ScaleDown(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette,
                const Placement& placement) {
  const int width = placement.columns, height = placement.rows * 2;
  std::vector<Rgb> scaled(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const int y0 = y * Screen::kHeight / height,
              y1 = std::max(y0 + 1, (y + 1) * Screen::kHeight / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * Screen::kWidth / width,
                x1 = std::max(x0 + 1, (x + 1) * Screen::kWidth / width);
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
          const Rgb& c = palette[pixels[size_t(py) * Screen::kWidth + size_t(px)] & 15];
          r += c.r, g += c.g, b += c.b, ++n;
        }
      scaled[size_t(y) * size_t(width) + size_t(x)] = {
          uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((b + n / 2) / n)};
    }
  }
  Cells cells(size_t(width) * size_t(placement.rows));
  for (int row = 0; row < placement.rows; ++row)
    for (int x = 0; x < width; ++x)
      cells[size_t(row) * size_t(width) + size_t(x)] = {
          scaled[size_t(2 * row) * size_t(width) + size_t(x)],
          scaled[size_t(2 * row + 1) * size_t(width) + size_t(x)]};
  return cells;
}

int Xterm256(Rgb c) {
  const auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
  const auto value = [](int l) { return l ? 55 + 40 * l : 0; };
  const int r = level(c.r), g = level(c.g), b = level(c.b);
  const auto distance = [&](int x, int y, int z) {
    return (c.r - x) * (c.r - x) + (c.g - y) * (c.g - y) + (c.b - z) * (c.b - z);
  };
  const int cube = distance(value(r), value(g), value(b));
  const int mean = (c.r + c.g + c.b) / 3;
  const int grey = std::clamp((mean - 3) / 10, 0, 23);
  const int grey_value = 8 + 10 * grey;
  if (distance(grey_value, grey_value, grey_value) < cube) return 232 + grey;
  return 16 + 36 * r + 6 * g + b;
}

namespace {

int Luminance(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

// Light or dark, for a terminal without colour: lighter than the picture's mean, so that each
// figure stands out from what is around it whatever the picture's colours.
int MeanLuminance(const Cells& cells) {
  int64_t sum = 0;
  for (const Cell& c : cells) sum += Luminance(c.upper) + Luminance(c.lower);
  return cells.empty() ? 128 : int(sum / int64_t(2 * cells.size()));
}

// The colour commands and the character of one cell.
struct Drawer {
  ColourMode mode;
  std::string& out;
  int light_from;  // the luminance from which a pixel is light, without colour
  std::optional<Rgb> fg, bg;

  void Colour(bool foreground, Rgb c) {
    std::optional<Rgb>& now = foreground ? fg : bg;
    if (now && Same(*now, c)) return;
    now = c;
    char text[32];
    if (mode == ColourMode::kTrueColour) {
      std::snprintf(text, sizeof text, "\033[%d;2;%d;%d;%dm", foreground ? 38 : 48, c.r, c.g, c.b);
    } else {
      std::snprintf(text, sizeof text, "\033[%d;5;%dm", foreground ? 38 : 48, Xterm256(c));
    }
    out += text;
  }
  void Draw(const Cell& cell) {
    if (mode == ColourMode::kMonochrome) {
      const bool up = Luminance(cell.upper) > light_from, down = Luminance(cell.lower) > light_from;
      out += up ? (down ? "\u2588" : "\u2580") : (down ? "\u2584" : " ");
      return;
    }
    Colour(true, cell.upper);
    Colour(false, cell.lower);
    out += "\u2580";
  }
};

}  // namespace

std::string Changes(const Cells& before, const Cells& after, const Placement& placement,
                    ColourMode mode) {
  std::string out;
  // Without colour, a new mean makes light and dark anew everywhere.
  const int light_from = mode == ColourMode::kMonochrome ? MeanLuminance(after) : 0;
  const bool whole = before.size() != after.size() ||
                     (mode == ColourMode::kMonochrome && MeanLuminance(before) != light_from);
  if (whole) out += "\033[0m\033[2J";
  Drawer drawer{mode, out, light_from, std::nullopt, std::nullopt};
  for (int row = 0; row < placement.rows; ++row) {
    int cursor = -1;  // the column the terminal's cursor is at, when known
    for (int column = 0; column < placement.columns; ++column) {
      const size_t i = size_t(row) * size_t(placement.columns) + size_t(column);
      if (!whole && before[i] == after[i]) continue;
      if (cursor != column) {
        char move[32];
        std::snprintf(move, sizeof move, "\033[%d;%dH", placement.row + row + 1,
                      placement.column + column + 1);
        out += move;
      }
      drawer.Draw(after[i]);
      cursor = column + 1;
    }
  }
  return out;
}

}  // namespace kudlen::terminal
