// PrintScreen's files: the shown picture as a PNG in the game's colours, in the game folder's
// screenshots folder, named by date and time, never over an earlier shot.
#include "platform/window/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "png_reader.h"
#include "replay.h"
#include "screen/ega_palette.h"

namespace kudlen::window {
namespace {

TEST(Screenshot, NamedByDateAndTimeInTheScreenshotsFolderAndNeverOverwritten) {
  testing::GameDir dir(false);
  Screen::Pixels pixels{};
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 16);
  setenv("TZ", "UTC", 1);
  tzset();
  const std::time_t when = 1773137106;  // 2026-03-10 10:05:06 UTC
  std::vector<std::string> paths;
  for (int n = 0; n < 3; ++n) {
    Result<std::string> path = SaveScreenshot(pixels, kEgaPalette, dir.path(), when, OutputRule());
    ASSERT_TRUE(path) << path.reason();
    paths.push_back(std::filesystem::path(*path).lexically_relative(dir.path()).string());
    std::optional<Screen::Pixels> back = testing::ReadPng(*path);
    ASSERT_TRUE(back) << *path;
    EXPECT_EQ(*back, pixels);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"screenshots/kudlen-2026-03-10-100506.png",
                                             "screenshots/kudlen-2026-03-10-100506-2.png",
                                             "screenshots/kudlen-2026-03-10-100506-3.png"}));
}

TEST(Screenshot, AFolderThatCannotBeMadeIsNamed) {
  testing::GameDir dir(false);
  dir.Write("screenshots", {1});  // a file where the folder would go
  const Result<std::string> path =
      SaveScreenshot(Screen::Pixels{}, kEgaPalette, dir.path(), 0, OutputRule());
  ASSERT_FALSE(path);
  EXPECT_NE(path.reason().find("screenshots"), std::string::npos) << path.reason();
}

}  // namespace
}  // namespace kudlen::window
