/*
 * Converts a display driver to a fixed 60-byte, low-byte-first layout and back; Serialize ends
 * with a checksum over all bytes before it, which Parse recomputes before it reads any field.
 */
#include "screen/display_driver.h"

namespace kudlen {
namespace {

constexpr uint8_t kMagic[4] = {'K', 'D', 'R', 'V'};
constexpr uint8_t kVersion = 1;
// Magic, version, width, height, colour count, palette from offset 10, checksum at 58.
constexpr size_t kSize = 4 + 1 + 2 + 2 + 1 + 16 * 3 + 2;

// Depends on byte order, modulo 65536: bytes 1, 2 give 33, but 2, 1 give 63.
uint16_t Checksum(std::span<const uint8_t> bytes) {
  uint16_t sum = 0;
  for (uint8_t b : bytes) sum = uint16_t(sum * 31 + b);
  return sum;
}

}  // namespace

std::vector<uint8_t> DisplayDriver::Serialize() const {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  out.push_back(kVersion);
  out.push_back(uint8_t(width));
  out.push_back(uint8_t(width >> 8));
  out.push_back(uint8_t(height));
  out.push_back(uint8_t(height >> 8));
  out.push_back(16);
  for (const Rgb& c : palette) out.insert(out.end(), {c.r, c.g, c.b});
  uint16_t sum = Checksum(out);
  out.push_back(uint8_t(sum));
  out.push_back(uint8_t(sum >> 8));
  return out;
}

std::optional<DisplayDriver> DisplayDriver::Parse(std::span<const uint8_t> b) {
  // The size test must come first: it keeps every index below within b.
  if (b.size() != kSize || !std::equal(std::begin(kMagic), std::end(kMagic), b.begin()) ||
      b[4] != kVersion || b[9] != 16)
    return std::nullopt;
  if (Checksum(b.first(kSize - 2)) != uint16_t(b[kSize - 2] | b[kSize - 1] << 8))
    return std::nullopt;
  DisplayDriver d;
  d.width = b[5] | b[6] << 8;
  d.height = b[7] | b[8] << 8;
  // Serialize writes any size, but only 640 x 480 reads back.
  if (d.width != 640 || d.height != 480) return std::nullopt;
  for (int i = 0; i < 16; ++i) d.palette[i] = {b[10 + 3 * i], b[11 + 3 * i], b[12 + 3 * i]};
  return d;
}

}  // namespace kudlen
