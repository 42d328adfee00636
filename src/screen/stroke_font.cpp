/*
 * Turns the stroked font into bytes and back, and maps its grid units to pixels. Parse accepts
 * bytes only after the header, exact length, checksum and glyph entries agree, and Serialize
 * writes the same layout. Drawing and the size table both reach pixels through Scaled, so the two
 * Draw forms put strokes on the same points.
 */
#include "screen/stroke_font.h"

#include <algorithm>
#include <array>

namespace kudlen {
namespace {

// The layout of LITT.CHR (docs/file-formats.md): a 12-byte header, a 4-byte entry per glyph,
// 4 bytes per stroke, then the CRC-32 of everything before it.
constexpr uint8_t kMagic[4] = {'K', 'F', 'N', 'T'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 12;
constexpr size_t kGlyphEntrySize = 4;
constexpr size_t kStrokeSize = 4;
constexpr size_t kCrcSize = 4;

// CRC-32 with the reflected polynomial 0xEDB88320, as zip and PNG use it.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  // Built once, on the first call: entry n is the remainder of byte n after eight shift steps, so
  // the loop below handles a whole byte per lookup.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Little-endian reads without a bounds check: the caller must know that the bytes exist.
uint16_t U16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Division rounding to the nearest integer, halves upwards, for either sign of n (d > 0).
int RoundDiv(int n, int d) {
  int twice = 2 * n + d;
  int q = twice / (2 * d);
  // Integer division truncates towards zero, so a negative inexact quotient is lowered by one to
  // make it a floor. For n = -5, d = 4, twice is -6, -6 / 8 gives 0, and the step makes it -1.
  if (twice % (2 * d) != 0 && twice < 0) --q;
  return q;
}

}  // namespace

const StrokeFont::Glyph* StrokeFont::Find(unsigned char c) const {
  if (c < first || size_t(c - first) >= glyphs.size()) return nullptr;
  return &glyphs[c - first];
}

int StrokeFont::Scaled(int size, int units, int units_per_size) {
  // A size below 1 draws as size 1, and the divisor is never below 1.
  return RoundDiv(units * std::max(1, size), std::max(1, units_per_size));
}

void StrokeFont::Draw(int x, int y, int size, std::string_view text, const LineFn& line) const {
  DrawScaled(
      x, y, text, [&](int units) { return Scale(size, units); }, line);
}

// A text of 40 glyphs of the widest advance stays within the table.
StrokeFont::SizeTable::SizeTable(const StrokeFont& font, int size)
    : size_(size), units_per_size_(font.units_per_size), pixels_(size_t(128 + 40 * 127 + 128)) {
  // Entry i holds unit i - 128. The last is 5207: a pen at 40 * 127 = 5080 plus a stroke reaching
  // 127.
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = font.Scale(size, kLowest + int(i));
}

std::vector<uint8_t> StrokeFont::Serialize() const {
  size_t stroke_count = 0;
  for (const Glyph& g : glyphs) stroke_count += g.strokes.size();
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  out.insert(out.end(),
             {kVersion, units_per_size, cap_height, descent, first, uint8_t(glyphs.size())});
  PutU16(out, uint32_t(stroke_count));
  // Running stroke index: Parse rejects an entry whose start differs from the sum of the counts
  // before it.
  size_t index = 0;
  for (const Glyph& g : glyphs) {
    out.push_back(uint8_t(g.advance));
    out.push_back(uint8_t(g.strokes.size()));
    PutU16(out, uint32_t(index));
    index += g.strokes.size();
  }
  for (const Glyph& g : glyphs)
    for (const Stroke& s : g.strokes)
      out.insert(out.end(), {uint8_t(s.x1), uint8_t(s.y1), uint8_t(s.x2), uint8_t(s.y2)});
  // Taken before the checksum is appended, so it covers exactly what Parse checks.
  uint32_t crc = Crc32(out);
  PutU16(out, crc & 0xFFFF);
  PutU16(out, crc >> 16);
  return out;
}

std::optional<StrokeFont> StrokeFont::Parse(std::span<const uint8_t> b) {
  if (b.size() < kHeaderSize + kCrcSize ||
      !std::equal(std::begin(kMagic), std::end(kMagic), b.begin()) || b[4] != kVersion)
    return std::nullopt;
  StrokeFont f;
  f.units_per_size = b[5];
  f.cap_height = b[6];
  f.descent = b[7];
  f.first = b[8];
  const size_t glyph_count = b[9];
  const size_t stroke_count = U16(b, 10);
  // Character codes must fit a byte: first 32 allows up to 224 glyphs.
  if (f.units_per_size == 0 || f.cap_height == 0 || glyph_count == 0 || f.first + glyph_count > 256)
    return std::nullopt;
  const size_t strokes_at = kHeaderSize + glyph_count * kGlyphEntrySize;
  const size_t crc_at = strokes_at + stroke_count * kStrokeSize;
  // The length test comes first, so the checksum read and the table reads below stay inside b.
  if (b.size() != crc_at + kCrcSize || Crc32(b.first(crc_at)) != U32(b, crc_at))
    return std::nullopt;
  // Strokes are stored glyph after glyph; each entry must start where the one before it ended.
  size_t next = 0;
  f.glyphs.resize(glyph_count);
  for (size_t i = 0; i < glyph_count; ++i) {
    const size_t at = kHeaderSize + i * kGlyphEntrySize;
    Glyph& g = f.glyphs[i];
    g.advance = int8_t(b[at]);
    const size_t count = b[at + 1];
    // With counts 3 and 5 the entries must start at 0 and 3. The bound on next + count keeps
    // stroke reads off the checksum.
    if (g.advance < 0 || U16(b, at + 2) != next || next + count > stroke_count) return std::nullopt;
    for (size_t k = 0; k < count; ++k) {
      const size_t s = strokes_at + (next + k) * kStrokeSize;
      g.strokes.push_back({int8_t(b[s]), int8_t(b[s + 1]), int8_t(b[s + 2]), int8_t(b[s + 3])});
    }
    next += count;
  }
  // Strokes that belong to no glyph make the file invalid.
  if (next != stroke_count) return std::nullopt;
  return f;
}

}  // namespace kudlen
