/*
 * Checks that a new Screen reads colour 0 at its origin.
 */
#include <gtest/gtest.h>

#include "platform/screen.h"

TEST(Smoke, ScreenStartsBlack) {
  kudlen::Screen s;
  EXPECT_EQ(s.Pixel(0, 0), 0);
}
