#include "platform/window/picture_scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/processor_features.h"
#include "screen/screen.h"

#if KUDLEN_X86_FEATURES
#include <immintrin.h>
#define KUDLEN_SSSE3 1
#endif

namespace kudlen::window {
namespace {

constexpr int kW = Screen::kWidth;

// One row's first copy, columns x0..x1, one pixel at a time.
template <typename Pixel>
void ExpandRow(const uint8_t* from, const Pixel* palette, int x0, int x1, int scale, Pixel* to) {
  switch (scale) {
    case 1:
      for (int x = x0; x < x1; ++x) *to++ = palette[from[x] & 15];
      break;
    case 2:
      for (int x = x0; x < x1; ++x, to += 2) to[0] = to[1] = palette[from[x] & 15];
      break;
    case 3:
      for (int x = x0; x < x1; ++x, to += 3) to[0] = to[1] = to[2] = palette[from[x] & 15];
      break;
    default:
      for (int x = x0; x < x1; ++x) to = std::fill_n(to, scale, palette[from[x] & 15]);
      break;
  }
}

#ifdef KUDLEN_SSSE3
// 16 pixels at a time: the palette split into its four byte planes, each looked up for all 16
// colour numbers by one byte shuffle, the four results woven back into 32-bit pixels and stored
// straight into each of the row's `scale` copies. Gives the column where it stopped.
template <int scale, bool aligned>
__attribute__((target("ssse3"))) int ExpandRows16(const uint8_t* from, const uint32_t* palette,
                                                  int x0, int x1, uint8_t* first, int pitch) {
  // Aligned, the stores go past the cache: the display's pixels are written for the X server to
  // read, on another core, which holds the lines it read at the last present; a store through the
  // cache would first have to take each line back from that core (at 1x a present took nearly
  // twice as long so where the server ran on another core; only where both share one core is
  // the cache the faster).
  auto store = [](__m128i* at, __m128i v) {
    if constexpr (aligned) {
      _mm_stream_si128(at, v);
    } else {
      _mm_storeu_si128(at, v);
    }
  };
  alignas(16) uint8_t planes[4][16];
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 4; ++k) planes[k][i] = uint8_t(palette[i] >> (8 * k));
  const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
  const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
  const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
  const __m128i p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[3]));
  const __m128i low_nibble = _mm_set1_epi8(15);
  int x = x0;
  for (; x + 16 <= x1; x += 16) {
    const __m128i index =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), low_nibble);
    const __m128i b0 = _mm_shuffle_epi8(p0, index), b1 = _mm_shuffle_epi8(p1, index);
    const __m128i b2 = _mm_shuffle_epi8(p2, index), b3 = _mm_shuffle_epi8(p3, index);
    const __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
    const __m128i quads[4] = {_mm_unpacklo_epi16(lo01, lo23), _mm_unpackhi_epi16(lo01, lo23),
                              _mm_unpacklo_epi16(hi01, hi23), _mm_unpackhi_epi16(hi01, hi23)};
    // The 16 pixels' squares, 4 pixels a vector, stored into each of the row's `scale` copies.
    uint8_t* at = first + size_t(x - x0) * scale * 4;
    for (int k = 0; k < scale; ++k, at += pitch) {
      auto* out = reinterpret_cast<__m128i*>(at);
      for (int i = 0; i < 4; ++i) {
        const __m128i q = quads[i];
        if constexpr (scale == 1) {
          store(out + i, q);
        } else if constexpr (scale == 2) {
          store(out + 2 * i, _mm_unpacklo_epi32(q, q));
          store(out + 2 * i + 1, _mm_unpackhi_epi32(q, q));
        } else {
          store(out + 3 * i, _mm_shuffle_epi32(q, _MM_SHUFFLE(1, 0, 0, 0)));
          store(out + 3 * i + 1, _mm_shuffle_epi32(q, _MM_SHUFFLE(2, 2, 1, 1)));
          store(out + 3 * i + 2, _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 3, 3, 2)));
        }
      }
    }
  }
  return x;
}

__attribute__((target("ssse3"))) int ExpandRows16(const uint8_t* from, const uint32_t* palette,
                                                  int x0, int x1, int scale, uint8_t* first,
                                                  int pitch) {
  const bool aligned = ((reinterpret_cast<uintptr_t>(first) | uintptr_t(pitch)) & 15) == 0;
  switch (scale * 2 + aligned) {
    case 2:
      return ExpandRows16<1, false>(from, palette, x0, x1, first, pitch);
    case 3:
      return ExpandRows16<1, true>(from, palette, x0, x1, first, pitch);
    case 4:
      return ExpandRows16<2, false>(from, palette, x0, x1, first, pitch);
    case 5:
      return ExpandRows16<2, true>(from, palette, x0, x1, first, pitch);
    case 6:
      return ExpandRows16<3, false>(from, palette, x0, x1, first, pitch);
    case 7:
      return ExpandRows16<3, true>(from, palette, x0, x1, first, pitch);
    default:
      return x0;
  }
}

// At 1x with AVX2, 8 pixels at a time: each colour number widened to 32 bits picks its colour
// from the palette's first eight and its last eight by two permutes, bit 3 choosing between
// them. Stored past the cache where the row's start allows (as ExpandRows16 does, for the same
// reason). Gives the column where it stopped.
template <bool streamed>
__attribute__((target("avx2"))) int ExpandRow8(const uint8_t* from, const uint32_t* palette, int x0,
                                               int x1, uint8_t* to) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + 8));
  int x = x0;
  for (; x + 8 <= x1; x += 8, to += 32) {
    const __m256i index =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + x)));
    const __m256 a = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, index));
    const __m256 b = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, index));
    // Bit 3 into the sign bit, which the blend reads; the bits above it fall off, as & 15 does.
    const __m256 pick = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));
    const __m256i pixels = _mm256_castps_si256(_mm256_blendv_ps(a, b, pick));
    if constexpr (streamed) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(to), pixels);
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixels);
    }
  }
  return x;
}

int ExpandRow8(const uint8_t* from, const uint32_t* palette, int x0, int x1, uint8_t* to) {
  return (reinterpret_cast<uintptr_t>(to) & 31) == 0 ? ExpandRow8<true>(from, palette, x0, x1, to)
                                                     : ExpandRow8<false>(from, palette, x0, x1, to);
}

const bool kProcessorHasSsse3 = ProcessorHas(Vectors::kSsse3);
const bool kProcessorHasAvx2 = ProcessorHas(Vectors::kAvx2);
bool has_ssse3 = kProcessorHasSsse3;  // narrowed by LimitPictureScalerVectors alone
bool has_avx2 = kProcessorHasAvx2;
#endif

template <typename Pixel>
void Scale(const uint8_t* picture, const uint32_t* colours, PictureRect r, int scale,
           uint8_t* target, int pitch) {
  Pixel palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = Pixel(colours[i]);
  for (int y = r.y0; y < r.y1; ++y) {
    const uint8_t* from = picture + y * kW;
    uint8_t* first = target + size_t(y) * scale * pitch + size_t(r.x0) * scale * sizeof(Pixel);
    int x = r.x0;
#ifdef KUDLEN_SSSE3
    // At 1x by AVX2's permutes, up to 3x by SSSE3's shuffles, where the squares' rows are each a
    // few vectors.
    if constexpr (sizeof(Pixel) == 4) {
      if (scale == 1 && has_avx2) {
        x = ExpandRow8(from, palette, r.x0, r.x1, first);
      } else if (has_ssse3) {
        x = ExpandRows16(from, palette, r.x0, r.x1, scale, first, pitch);
      }
    }
#endif
    if (x == r.x1) continue;
    uint8_t* rest = first + size_t(x - r.x0) * scale * sizeof(Pixel);
    ExpandRow(from, palette, x, r.x1, scale, reinterpret_cast<Pixel*>(rest));
    const size_t rest_bytes = size_t(r.x1 - x) * scale * sizeof(Pixel);
    // The row's other copies, from the first.
    for (int k = 1; k < scale; ++k) std::memcpy(rest + size_t(k) * pitch, rest, rest_bytes);
  }
}

}  // namespace

int LimitPictureScalerVectors(int level) {
#ifdef KUDLEN_SSSE3
  has_avx2 = kProcessorHasAvx2 && level >= 2;
  has_ssse3 = kProcessorHasSsse3 && level >= 1;
  return has_avx2 ? 2 : has_ssse3 ? 1 : 0;
#else
  (void)level;
  return 0;
#endif
}

void ScalePicture(const uint8_t* picture, const uint32_t* colours, PictureRect rect, int scale,
                  uint8_t* target, int pitch, int bytes) {
  if (rect.empty()) return;
  if (bytes == 4) {
    Scale<uint32_t>(picture, colours, rect, scale, target, pitch);
#ifdef KUDLEN_SSSE3
    _mm_sfence();  // the streamed stores done before the X server is told to read them
#endif
  } else if (bytes == 2) {
    Scale<uint16_t>(picture, colours, rect, scale, target, pitch);
  }
}

}  // namespace kudlen::window

namespace kudlen::window {

std::vector<SmoothScaler::Tap> SmoothScaler::Taps(int game, int display) {
  // Display pixel c covers game pixels c * game / display up to (c + 1) * game / display, less
  // than one game pixel, so at most two: its colour is theirs, each by the part it covers. In
  // whole numbers, over `display`.
  std::vector<Tap> taps(std::max(display, 0));
  for (int c = 0; c < display; ++c) {
    const int64_t from = int64_t(c) * game, to = int64_t(c + 1) * game;
    const int first = int(from / display), second = int((to - 1) / display);
    taps[c] =
        second == first
            ? Tap{first, first, 0}
            : Tap{first, second, int(((to - int64_t(second) * display) * 256 + game / 2) / game)};
  }
  return taps;
}

void SmoothScaler::Prepare(const PictureFit& fit, const std::array<Rgb, 16>& palette,
                           const PixelMasks& masks) {
  fit_ = fit;
  masks_ = masks;
  palette_ = palette;
  const uint32_t channel_masks[3] = {masks.red, masks.green, masks.blue};
  for (int k = 0; k < 3; ++k) {
    const uint32_t mask = channel_masks[k];
    const int bits = std::popcount(mask), shift = mask ? std::countr_zero(mask) : 0;
    for (int level = 0; level < 256; ++level) {
      const uint64_t value =
          bits >= 8 ? uint64_t(level) << (bits - 8) : uint64_t(level) >> (8 - bits);
      channels_[k][level] = uint32_t((value << shift) & mask);
    }
  }
  for (int i = 0; i < 16; ++i) colours_[i] = Pixel(palette[i].r, palette[i].g, palette[i].b);
  columns_ = Taps(Screen::kWidth, fit.width);
  rows_ = Taps(Screen::kHeight, fit.height);
}

uint32_t SmoothScaler::Pixel(int r, int g, int b) const {
  return channels_[0][r] | channels_[1][g] | channels_[2][b];
}

PictureRect SmoothScaler::Reach(PictureRect rect) const {
  // The display pixels whose two game pixels are not both before the rect nor both after it.
  auto reach = [](const std::vector<Tap>& taps, int from, int to, int* begin, int* end) {
    *begin = int(std::partition_point(taps.begin(), taps.end(),
                                      [&](const Tap& t) { return t.second < from; }) -
                 taps.begin());
    *end = int(
        std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.first < to; }) -
        taps.begin());
  };
  PictureRect area;
  if (rect.empty()) return area;
  reach(columns_, rect.x0, rect.x1, &area.x0, &area.x1);
  reach(rows_, rect.y0, rect.y1, &area.y0, &area.y1);
  return area;
}

void SmoothScaler::Draw(const uint8_t* picture, PictureRect area, uint8_t* target,
                        int pitch) const {
  for (int y = area.y0; y < area.y1; ++y) {
    const Tap row = rows_[y];
    const uint8_t* top = picture + size_t(row.first) * Screen::kWidth;
    const uint8_t* bottom = picture + size_t(row.second) * Screen::kWidth;
    uint8_t* out = target + size_t(y) * pitch + size_t(area.x0) * masks_.bytes;
    for (int x = area.x0; x < area.x1; ++x, out += masks_.bytes) {
      const Tap column = columns_[x];
      uint32_t pixel;
      if (row.weight == 0 && column.weight == 0) {
        pixel = colours_[top[column.first] & 15];
      } else {
        const Rgb& a = palette_[top[column.first] & 15];
        const Rgb& b = palette_[top[column.second] & 15];
        const Rgb& c = palette_[bottom[column.first] & 15];
        const Rgb& d = palette_[bottom[column.second] & 15];
        const int wx = column.weight, wy = row.weight;
        auto blend = [&](int p, int q, int r, int s) {
          const int upper = p * (256 - wx) + q * wx, lower = r * (256 - wx) + s * wx;
          return (upper * (256 - wy) + lower * wy + 32768) >> 16;
        };
        pixel =
            Pixel(blend(a.r, b.r, c.r, d.r), blend(a.g, b.g, c.g, d.g), blend(a.b, b.b, c.b, d.b));
      }
      if (masks_.bytes == 4) {
        std::memcpy(out, &pixel, 4);
      } else {
        const uint16_t half = uint16_t(pixel);
        std::memcpy(out, &half, 2);
      }
    }
  }
}

}  // namespace kudlen::window
