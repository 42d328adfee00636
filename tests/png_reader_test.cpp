// Screenshots read back in tests: a file that does not read back fails the test with its reason,
// instead of passing for a black screen.
#include "png_reader.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>

#include "files/png_file.h"
#include "replay.h"
#include "screen/ega_palette.h"

namespace kudlen::testing {
namespace {

TEST(ReadPng, GivesTheScreenBack) {
  GameDir dir(false);
  Screen s;
  s.SetFillColor(13);
  s.Bar(10, 20, 30, 40);
  const Result<> written = WritePng(dir.File("shot.png"), OutputRule(), s.pixels(), kEgaPalette);
  ASSERT_TRUE(written) << written.reason();
  EXPECT_EQ(ReadPng(dir.File("shot.png")), s.pixels());
}

TEST(ReadPng, FailsTheTestWithTheReason) {
  GameDir dir(false);
  dir.Write("garbage.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ReadPng(dir.File("garbage.png"))), "not a PNG");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ReadPng(dir.File("missing.png"))), "not a PNG");
  // A colour the game's palette does not hold.
  std::array<Rgb, 16> other = kEgaPalette;
  other[5] = {1, 2, 3};
  Screen s;
  s.PutPixel(7, 9, 5);
  const Result<> written = WritePng(dir.File("other.png"), OutputRule(), s.pixels(), other);
  ASSERT_TRUE(written) << written.reason();
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ReadPng(dir.File("other.png"))),
                          "pixel (7, 9) is #010203, not a colour of the palette");
}

}  // namespace
}  // namespace kudlen::testing
