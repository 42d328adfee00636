/*
 * Decodes a PNG through libpng's simplified API and turns each RGB pixel into its index in
 * kEgaPalette by exact match. Every failure is recorded as a non-fatal gtest failure and returns
 * nullopt, so the calling test goes on running and has to look at the result.
 */
#include "png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "screen/ega_palette.h"

namespace kudlen::testing {

std::optional<Screen::Pixels> ReadPng(const std::string& path) {
  // libpng requires a zeroed struct with its version set before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": not a PNG: " << image.message;
    return std::nullopt;
  }
  if (image.width != Screen::kWidth || image.height != Screen::kHeight) {
    ADD_FAILURE() << path << ": " << image.width << " x " << image.height << ", not 640 x 480";
    // The finish call, which releases the reader, is not reached on this path.
    png_image_free(&image);
    return std::nullopt;
  }
  // Three bytes a pixel whatever the file stores: the 3 * i below rests on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": cannot be decoded: " << image.message;
    return std::nullopt;
  }
  auto out = std::make_optional<Screen::Pixels>();
  for (size_t i = 0; i < out->size(); ++i) {
    int found = -1;
    for (int c = 0; c < 16 && found < 0; ++c)
      if (kEgaPalette[c].r == rgb[3 * i] && kEgaPalette[c].g == rgb[3 * i + 1] &&
          kEgaPalette[c].b == rgb[3 * i + 2])
        found = c;
    if (found < 0) {
      char colour[8];
      std::snprintf(colour, sizeof colour, "%02X%02X%02X", rgb[3 * i], rgb[3 * i + 1],
                    rgb[3 * i + 2]);
      ADD_FAILURE() << path << ": pixel (" << i % Screen::kWidth << ", " << i / Screen::kWidth
                    << ") is #" << colour << ", not a colour of the palette";
      return std::nullopt;
    }
    (*out)[i] = uint8_t(found);
  }
  return out;
}

}  // namespace kudlen::testing
