// The drawing primitives against the pixel facts the garden is built on.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "driver/graphics.h"
#include "pixels.h"

namespace kudlen {
namespace {

using testing::Box;
using testing::InkBox;
using testing::Pixel;

// Draws shapes and text on an in-memory Screen and checks the resulting pixels and text state. A
// table pairs each drawing call with the inclusive box its ink should fill, and one parameterised
// test runs through it on a fresh screen per entry. The box shows only how far a shape reaches, so
// separate tests probe single pixels for the fill pattern, the outline and the empty inside.
struct ExtentCase {
  const char* what;
  std::function<void(Screen&)> draw;
  Box expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ExtentCase. A failing case is then printed by its description instead of as raw bytes.
void PrintTo(const ExtentCase& c, std::ostream* os) { *os << c.what; }

class PrimitiveExtent : public ::testing::TestWithParam<ExtentCase> {};

// Both colours are set to something other than the black ground before the draw function runs, so
// outline and fill both count as ink.
TEST_P(PrimitiveExtent, CoversExactlyItsBox) {
  Screen s;
  s.SetColor(15);
  s.SetFillColor(4);
  GetParam().draw(s);
  EXPECT_EQ(InkBox(s), GetParam().expected) << GetParam().what;
}

// Boxes read left, top, right, bottom: the ring at (40, 375) with radius 35 spans 40 - 35 = 5 to
// 75 and 340 to 410. Angles run counterclockwise from the right, so 180 to 360 is the lower half.
// An empty box means no ink at all. Tests are named by index because the descriptions hold spaces
// and commas, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Garden, PrimitiveExtent,
    ::testing::Values(
        ExtentCase{"bar, corners in order",
                   [](Screen& s) { s.Bar(415, 200, 430, 250); },
                   {415, 200, 430, 250}},
        ExtentCase{"bar, right corner first",
                   [](Screen& s) { s.Bar(430, 200, 415, 250); },
                   {415, 200, 430, 250}},
        ExtentCase{
            "bar, lower corner first", [](Screen& s) { s.Bar(0, 300, 639, 0); }, {0, 0, 639, 300}},
        ExtentCase{
            "bar, one column", [](Screen& s) { s.Bar(220, 10, 220, 12); }, {220, 10, 220, 12}},
        ExtentCase{"bar clipped at negative corners",
                   [](Screen& s) { s.Bar(-25, -85, 3, 3); },
                   {0, 0, 3, 3}},
        ExtentCase{"kennel door, full disc as 360..360",
                   [](Screen& s) { s.PieSlice(130, 200, 360, 360, 40); },
                   {90, 160, 170, 240}},
        ExtentCase{"full disc as 0..360",
                   [](Screen& s) { s.PieSlice(130, 200, 0, 360, 40); },
                   {90, 160, 170, 240}},
        ExtentCase{"bowl, lower half ellipse",
                   [](Screen& s) { s.Sector(200, 260, 180, 360, 50, 20); },
                   {150, 260, 250, 280}},
        ExtentCase{
            "open mouth", [](Screen& s) { s.FillEllipse(400, 165, 15, 15); }, {385, 150, 415, 180}},
        ExtentCase{"paw", [](Screen& s) { s.FillEllipse(410, 250, 20, 5); }, {390, 245, 430, 255}},
        ExtentCase{"ring", [](Screen& s) { s.Circle(40, 375, 35); }, {5, 340, 75, 410}},
        ExtentCase{
            "lower arc", [](Screen& s) { s.Arc(180, 385, 180, 360, 15); }, {165, 385, 195, 400}},
        ExtentCase{"roof",
                   [](Screen& s) {
                     // The first corner is repeated at the end to close the outline.
                     const Point roof[] = {{40, 120}, {130, 70}, {220, 120}, {40, 120}};
                     s.FillPoly(roof);
                   },
                   {40, 70, 220, 120}},
        ExtentCase{
            "line, both ends", [](Screen& s) { s.Line(535, 210, 565, 230); }, {535, 210, 565, 230}},
        ExtentCase{
            "line backwards", [](Screen& s) { s.Line(455, 180, 455, 160); }, {455, 160, 455, 180}},
        ExtentCase{"ball half out of the screen",
                   [](Screen& s) { s.PieSlice(300, 0, 0, 360, 15); },
                   {285, 0, 315, 15}},
        ExtentCase{"pixel", [](Screen& s) { s.PutPixel(237, 367, 15); }, {237, 367, 237, 367}},
        ExtentCase{"pixel off the screen", [](Screen& s) { s.PutPixel(-1, 479 + 1, 15); }, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A pixel is lit when x + y is even, whatever corner the bar starts from. The second bar starts at
// (5, 4), sum 9, so its own corner must be black; a pattern counted from the corner would light
// it.
TEST(Checker, FillIsAnchoredToTheScreen) {
  Screen s;
  s.SetFillColor(10);
  s.Bar(3, 3, 12, 9);
  s.Bar(5, 4, 100, 40);  // a second fill over the first matches it pixel for pixel
  for (int y = 3; y <= 40; ++y)
    for (int x = 5; x <= 12; ++x) EXPECT_EQ(Pixel(s, x, y), (x + y) % 2 ? 0 : 10) << x << "," << y;
  // With fill colour 0 both halves of the checker are black, so a bar erases what was there.
  s.SetFillColor(0);
  s.Bar(0, 0, 20, 20);
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 20; ++x) ASSERT_EQ(Pixel(s, x, y), 0);
}

TEST(Outline, FilledShapesAreOutlinedInTheDrawingColour) {
  Screen s;
  s.SetColor(0);
  s.SetFillColor(15);
  s.Bar(140, 250, 260, 290);  // white ground under the bowl
  // Only the drawing colour changes and the fill stays 15, so a pixel of colour 4 can come only
  // from the outline.
  s.SetColor(4);
  s.Sector(200, 260, 180, 360, 50, 20);
  // The flat top edge is the two radii: row 260 from 150 to 250 in the drawing colour.
  for (int x = 150; x <= 250; ++x) EXPECT_EQ(Pixel(s, x, 260), 4) << x;
  EXPECT_EQ(Pixel(s, 200, 280), 4);                           // the bottom of the arc
  // 200 + 259 is odd, so the ground's checker is black here and the expected value works out to 0.
  EXPECT_EQ(Pixel(s, 200, 259), 15 * ((200 + 259 + 1) % 2));  // above the edge: untouched ground
  // Inside: the checker fill.
  EXPECT_EQ(Pixel(s, 200, 270), 15);
  EXPECT_EQ(Pixel(s, 201, 270), 0);
}

TEST(Outline, CircleAndArcDrawNoInside) {
  Screen s;
  s.SetColor(15);
  s.Circle(450, 200, 40);
  EXPECT_EQ(Pixel(s, 450, 200), 0);
  EXPECT_EQ(Pixel(s, 410, 200), 15);
  EXPECT_EQ(Pixel(s, 490, 200), 15);
  EXPECT_EQ(Pixel(s, 450, 160), 15);
  EXPECT_EQ(Pixel(s, 450, 240), 15);
  // The outline is closed: every row between top and bottom has pixels at its two ends.
  for (int y = 161; y <= 239; ++y) {
    // Counts lit pixels in the row, with five columns of margin beyond the circle's 410 to 490.
    int n = 0;
    for (int x = 405; x <= 495; ++x) n += Pixel(s, x, y) != 0;
    EXPECT_GE(n, 2) << y;
  }
}

TEST(Outline, PieSliceOfPartAngleStaysInItsAngles) {
  Screen s;
  s.SetColor(15);
  s.SetFillColor(15);
  s.PieSlice(100, 100, 0, 90, 20);  // the upper right quarter
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(InkBox(s), (Box{100, 80, 120, 100}));
}

TEST(Text, StrokeFontFallsBackToTheBitmapFontAtSizeOne) {
  Screen s;  // handed no stroked font
  s.SetTextStyle(kStrokeFont, 0, 9);
  EXPECT_EQ(s.font(), kBitmapFont);
  EXPECT_EQ(s.text_size(), 1);
}

TEST(Text, TheStrokeFontFileIsFoundInAnyLetterCase) {
  const std::string dir = ::testing::TempDir() + "/font-case";
  std::filesystem::create_directories(dir);
  // Overwriting lets the test run again in a temp folder that still holds the earlier copy.
  std::filesystem::copy_file(std::string(KUDLEN_BUILD_DIR) + "/LITT.CHR", dir + "/litt.chr",
                             std::filesystem::copy_options::overwrite_existing);
  Screen s;
  s.SetStrokeFont(LoadFontFile(dir));
  s.SetTextStyle(kStrokeFont, 0, 6);
  // Without a loaded font this would be the bitmap font at size 1, as in the test above, so these
  // two checks prove the file was found.
  EXPECT_EQ(s.font(), kStrokeFont);
  EXPECT_EQ(s.text_size(), 6);
}

}  // namespace
}  // namespace kudlen
