// The display driver file EGAVGA.BGI: the screen size and the 16 colours of its palette.
// Its format is described in docs/file-formats.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kudlen {

struct Rgb {
  uint8_t r, g, b;
};

struct DisplayDriver {
  int width = 640;
  int height = 480;
  std::array<Rgb, 16> palette{};

  static std::optional<DisplayDriver> Load(const std::string& path);
  static std::optional<DisplayDriver> Parse(std::span<const uint8_t> bytes);
  std::vector<uint8_t> Serialize() const;
};

}  // namespace kudlen
