// Pictures of palette indices as PNG files, in the 16 colours of a palette (the loaded display
// driver's): the screenshots and the icons. The one PNG writer of the program.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "base/result.h"
#include "files/output_file.h"
#include "screen/display_driver.h"
#include "screen/screen.h"

namespace kudlen {

// `width` x `height` palette indices (below 16), row by row, into `file`. False when it cannot be
// written whole.
bool WritePng(std::FILE* file, std::span<const uint8_t> pixels, int width, int height,
              const std::array<Rgb, 16>& palette);
// Into an output opened to be written whole (OutputFile), which it completes; fails with the
// reason, and then nothing is left under the output's name.
Result<> WritePng(OutputFile& out, std::span<const uint8_t> pixels, int width, int height,
                  const std::array<Rgb, 16>& palette);
// Opens `path` under `rule` (the rule of every output) and writes it so.
Result<> WritePng(const std::string& path, const OutputRule& rule, std::span<const uint8_t> pixels,
                  int width, int height, const std::array<Rgb, 16>& palette);

// A whole screen.
inline Result<> WritePng(const std::string& path, const OutputRule& rule,
                         const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette) {
  return WritePng(path, rule, pixels, Screen::kWidth, Screen::kHeight, palette);
}
inline bool WritePng(std::FILE* file, const Screen::Pixels& pixels,
                     const std::array<Rgb, 16>& palette) {
  return WritePng(file, pixels, Screen::kWidth, Screen::kHeight, palette);
}

}  // namespace kudlen
