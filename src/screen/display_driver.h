// The display driver file EGAVGA.BGI: the screen size and the 16 colours of its palette.
// Its format is described in docs/file-formats.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kudlen {

struct Rgb {
  uint8_t r, g, b;
};

struct DisplayDriver {
  int width = 640;
  int height = 480;
  std::array<Rgb, 16> palette{};

  // The driver a file's bytes hold; nullopt when they are not a display driver file. The
  // graphics start reads the file (driver/graphics.h).
  static std::optional<DisplayDriver> Parse(std::span<const uint8_t> bytes);
  std::vector<uint8_t> Serialize() const;
};

}  // namespace kudlen
