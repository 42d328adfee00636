// The window's scale and place on screens and frames of many sizes.
#include "platform/window/window_fit.h"

#include <gtest/gtest.h>

namespace kudlen::window {
namespace {

struct Case {
  const char* name;
  Area usable;
  Frame frame;
  int asked;
  int scale, x, y;  // the picture area's corner, inside the frame
  bool too_large;
};

constexpr Frame kNoFrame{};
constexpr Frame kTitleBar{37, 1, 1, 1};

const Case kCases[] = {
    // The frame's title bar and the top panel leave 1371 lines: 3x (1440) no longer fits.
    {"1440 lines, top panel and title bar", {0, 32, 2560, 1408}, kTitleBar, 0, 2, 640, 274, false},
    {"1440 lines, no panel and no frame", {0, 0, 2560, 1440}, kNoFrame, 0, 3, 320, 0, false},
    {"1080 lines, bottom panel", {0, 0, 1920, 1040}, kTitleBar, 0, 2, 320, 58, false},
    {"1080 lines, 3x asked", {0, 0, 1920, 1040}, kTitleBar, 3, 2, 320, 58, true},
    {"1080 lines, 2x asked", {0, 0, 1920, 1040}, kTitleBar, 2, 2, 320, 58, false},
    {"2160 lines, 1x asked", {0, 0, 3840, 2112}, kTitleBar, 1, 1, 1600, 834, false},
    {"2160 lines", {0, 0, 3840, 2112}, kTitleBar, 0, 4, 640, 114, false},
    // The frame's sides count too: 1280 columns hold 2x only without them.
    {"1280 columns with side borders", {0, 0, 1280, 1024}, kTitleBar, 0, 1, 320, 290, false},
    {"1280 columns without a frame", {0, 0, 1280, 1024}, kNoFrame, 0, 2, 0, 32, false},
    {"a second screen to the right", {1920, 0, 1920, 1080}, kNoFrame, 0, 2, 2240, 60, false},
    {"a screen the size of the picture", {0, 0, 640, 480}, kNoFrame, 0, 1, 0, 0, false},
    // Even 1x does not fit with its frame: the title bar stays on the screen.
    {"a screen smaller than the framed picture", {0, 24, 640, 456}, kTitleBar, 2, 1, 1, 61, true},
};

TEST(WindowFit, ScaleAndPlaceForScreensAndFrames) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const WindowFit fit = FitWindow(c.usable, c.frame, c.asked);
    EXPECT_EQ(fit.scale, c.scale);
    EXPECT_EQ(fit.w, 640 * c.scale);
    EXPECT_EQ(fit.h, 480 * c.scale);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.asked_too_large, c.too_large);
    // The framed window never starts above or left of the free area.
    EXPECT_GE(fit.x - c.frame.left, c.usable.x);
    EXPECT_GE(fit.y - c.frame.top, c.usable.y);
  }
}

TEST(WindowFit, PictureScaleInsideAWindow) {
  EXPECT_EQ(PictureScale(1920, 1080), 2);  // full screen, 1080 lines
  EXPECT_EQ(PictureScale(1366, 768), 1);
  EXPECT_EQ(PictureScale(1920, 1440), 3);
  EXPECT_EQ(PictureScale(1919, 1440), 2);
  EXPECT_EQ(PictureScale(100, 100), 1);  // never below 1
}

}  // namespace
}  // namespace kudlen::window
