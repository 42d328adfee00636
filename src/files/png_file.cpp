#include "files/png_file.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "files/output_file.h"

namespace kudlen {

Result<> WritePng(OutputFile& out, std::span<const uint8_t> pixels, int width, int height,
                  const std::array<Rgb, 16>& palette) {
  errno = 0;
  if (!WritePng(out.stream(), pixels, width, height, palette))
    return Failure{errno ? std::strerror(errno) : "the picture could not be made"};
  return out.Commit();
}

Result<> WritePng(const std::string& path, const OutputRule& rule, std::span<const uint8_t> pixels,
                  int width, int height, const std::array<Rgb, 16>& palette) {
  Result<std::unique_ptr<OutputFile>> out = OutputFile::OpenWhole(path, rule);
  if (!out) return Failure{out.reason()};
  return WritePng(**out, pixels, width, height, palette);
}

bool WritePng(std::FILE* file, std::span<const uint8_t> pixels, int width, int height,
              const std::array<Rgb, 16>& palette) {
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
  if (!file) return false;
  // A failed write is told by the caller, once, in its own words: libpng only gives up.
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Made before the jump point: a failed write (a full disk) jumps back over everything after it,
  // which would leave it undestroyed.
  std::vector<uint8_t> row(size_t(width + 1) / 2);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  png_set_PLTE(png, info, colours, 16);
  // Screenshots are for looking at and for tests, written at every key wait of a run: the
  // fastest deflate (the file comes out about 1.5 times the size of the smallest). Run-length
  // matches look back one byte only, so a 16 KiB window and a small hash (memory level 5) lose
  // nothing: zlib's buffers are 48 KiB instead of 256 KiB, which a fresh process (a replay) would
  // first touch page by page, and its blocks come out a little smaller (the menu's picture in
  // 8,125 bytes instead of 9,096).
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_window_bits(png, 13);
  png_set_compression_mem_level(png, 5);
  png_write_info(png, info);
  // Two pixels a byte, the left one in the high half: packed here, 8 at a time (libpng's own
  // packing goes pixel by pixel and costs as much as the compression).
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = &pixels[size_t(y) * size_t(width)];
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; x + 8 <= width; x += 8) {
        uint64_t v;  // eight pixels, the leftmost in the lowest byte, each below 16
        std::memcpy(&v, from + x, 8);
        // Byte 2k becomes pixel 2k in the high half and pixel 2k + 1 in the low half; then the
        // four even bytes side by side.
        uint64_t pairs = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFu;
        pairs = (pairs | pairs >> 8) & 0x0000FFFF0000FFFFu;
        const uint32_t four = uint32_t(pairs | pairs >> 16);
        std::memcpy(&row[x / 2], &four, 4);
      }
    }
    for (; x < width; x += 2)
      row[x / 2] = uint8_t(from[x] << 4 | (x + 1 < width ? from[x + 1] : 0));
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file) == 0;
}

}  // namespace kudlen
