// The garden's figures drawn on a bare screen, checked against where each must and must not paint
// and against the colours each leaves behind for the drawing that follows.
#include "scene/figures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pixels.h"
#include "screen/screen.h"

namespace kudlen::scene {
namespace {

using kudlen::testing::Box;
using kudlen::testing::Pixel;

// The smallest box holding every pixel that differs between the two screens, or x1 > x2 if none.
Box ChangedBox(const Screen& before, const Screen& after) {
  return kudlen::testing::BoxWhere(
      [&](int x, int y) { return Pixel(before, x, y) != Pixel(after, x, y); });
}

// The checker grass colour of pixel (x, y).
int GrassAt(int x, int y) { return (x + y) % 2 ? 0 : 10; }

// A screen of solid yellow, a colour no figure draws, so that every pixel a figure paints shows
// (over the checker grass a black outline pixel on a black grass pixel would not).
Screen YellowScreen() {
  Screen s;
  for (int y = 0; y < Screen::kHeight; ++y) {
    for (int x = 0; x < Screen::kWidth; ++x) s.PutPixel(x, y, 14);
  }
  s.SetColor(14);
  s.SetFillColor(14);
  return s;
}

// A screen showing grass only, with the state set to something no figure leaves.
Screen GrassScreen() {
  Screen s;
  Grass(s);
  s.SetColor(14);
  s.SetFillColor(14);
  return s;
}

void ExpectAllGrass(const Screen& s, Box box, const std::string& what) {
  int wrong = 0;
  for (int y = box.y1; y <= box.y2; ++y) {
    for (int x = box.x1; x <= box.x2; ++x) {
      if (Pixel(s, x, y) != GrassAt(x, y) && ++wrong <= 3) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << int(Pixel(s, x, y));
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(Grass, CoversRowsZeroToThreeHundredFromItsLeftEdge) {
  for (int left : {0, 1}) {
    Screen s = YellowScreen();
    Grass(s, left);
    EXPECT_EQ(s.fill_color(), 10);
    EXPECT_EQ(Pixel(s, 0, 0), left == 0 ? 10 : 14) << "left " << left;
    EXPECT_EQ(Pixel(s, 0, 300), left == 0 ? 10 : 14) << "left " << left;
    EXPECT_EQ(Pixel(s, 1, 300), 0) << "odd pixel of the checker";
    EXPECT_EQ(Pixel(s, 639, 299), 10);
    EXPECT_EQ(Pixel(s, 3, 301), 14) << "row 301 is not grass";
  }
}

// Each figure drawn alone on yellow: where it paints, and the state it leaves.
struct FigureCase {
  const char* name;
  std::function<void(Screen&)> draw;
  Box extent;
  int color, fill;
};

TEST(Figures, PaintInsideTheirPlaceAndLeaveTheirColours) {
  const FigureCase cases[] = {
      {"Kennel", Kennel, {40, 70, 250, 280}, 0, 15},
      {"Flowers", Flowers, {500, 210, 600, 290}, 5, 14},
      {"DogAtHome", [](Screen& s) { DogAtHome(s); }, {370, 120, 490, 255}, 0, 15},
      {"DogAtHome with ring",
       [](Screen& s) { DogAtHome(s, EyeRing::kOn); },
       {370, 120, 490, 255},
       0,
       15},
      {"DogAtHome leaping",
       [](Screen& s) { DogAtHome(s, EyeRing::kOn, -100, -40); },
       {270, 80, 390, 215},
       0,
       15},
      {"DogAtHome by the kennel",
       [](Screen& s) { DogAtHome(s, EyeRing::kOn, -150); },
       {220, 120, 340, 255},
       0,
       15},
      // The dog by the kennel, then the grass over the whole home place.
      {"DogAtKennel", DogAtKennel, {220, 50, 490, 300}, 0, 10},
  };
  for (const FigureCase& c : cases) {
    const Screen before = YellowScreen();
    Screen s = before;
    c.draw(s);
    const Box b = ChangedBox(before, s);
    EXPECT_EQ(b.x1, c.extent.x1) << c.name;
    EXPECT_EQ(b.y1, c.extent.y1) << c.name;
    EXPECT_EQ(b.x2, c.extent.x2) << c.name;
    EXPECT_EQ(b.y2, c.extent.y2) << c.name;
    EXPECT_EQ(s.color(), c.color) << c.name;
    EXPECT_EQ(s.fill_color(), c.fill) << c.name;
  }
}

TEST(Kennel, DoorAndBowlHaveTheirExtents) {
  Screen s = GrassScreen();
  Kennel(s);
  // The door: solid black, a disc of radius 40 about (130, 200).
  for (auto [x, y] : {std::pair{90, 200}, {170, 200}, {130, 160}, {130, 240}, {130, 200}}) {
    EXPECT_EQ(Pixel(s, x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(Pixel(s, 89, 201), 6) << "body just left of the door";
  EXPECT_NE(Pixel(s, 130, 158), 0);
  // The bowl's flat top is its outline at y 260 from x 150 to 250, in colour 0; the row above is
  // body or grass, and the inside is the white checker.
  for (int x = 150; x <= 250; ++x) EXPECT_EQ(Pixel(s, x, 260), 0) << "top at x " << x;
  EXPECT_EQ(Pixel(s, 200, 259), GrassAt(200, 259));
  EXPECT_EQ(Pixel(s, 200, 270), 15);
  EXPECT_EQ(Pixel(s, 200, 280), 0) << "bottom outline";
  EXPECT_EQ(Pixel(s, 200, 281), GrassAt(200, 281));
  EXPECT_EQ(Pixel(s, 149, 260), GrassAt(149, 260));
  EXPECT_EQ(Pixel(s, 251, 260), GrassAt(251, 260));
  // Roof: red checker inside, black outline along its left slope and its tip at (220, 120).
  EXPECT_EQ(Pixel(s, 130, 100), 4);
  EXPECT_EQ(Pixel(s, 130, 70), 0);
  EXPECT_EQ(Pixel(s, 220, 120), 0);
}

TEST(DogAtHome, FrontLegBarTakesItsCornersInEitherOrder) {
  Screen s = GrassScreen();
  DogAtHome(s);
  // Columns 415 to 430 of the leg hold the white checker below the body (y 241 to 244).
  for (int x = 415; x <= 430; ++x) {
    EXPECT_EQ(Pixel(s, x, 242), (x + 242) % 2 ? 0 : 15) << "leg column " << x;
  }
  EXPECT_EQ(Pixel(s, 413, 241), GrassAt(413, 241)) << "left of the leg";
  EXPECT_EQ(Pixel(s, 432, 243), GrassAt(432, 243)) << "right of the leg";
}

TEST(DogAtHome, EyeRingIsTheOnlyDifferenceOfTheOption) {
  Screen plain = GrassScreen();
  DogAtHome(plain);
  Screen ringed = GrassScreen();
  DogAtHome(ringed, EyeRing::kOn);
  const Box b = ChangedBox(plain, ringed);
  EXPECT_GE(b.x1, 380);
  EXPECT_LE(b.x2, 390);
  EXPECT_GE(b.y1, 135);
  EXPECT_LE(b.y2, 145);
  EXPECT_EQ(Pixel(ringed, 390, 140), 0);
}

TEST(DogAtHome, MovedDrawingIsTheSameDogElsewhere) {
  Screen home = GrassScreen();
  DogAtHome(home, EyeRing::kOn);
  Screen moved = GrassScreen();
  DogAtHome(moved, EyeRing::kOn, -150, 0);
  // Moving by an even number of pixels keeps the checker in step, so the pixels match exactly.
  for (int y = 120; y <= 255; ++y) {
    for (int x = 370; x <= 490; ++x) {
      ASSERT_EQ(Pixel(home, x, y), Pixel(moved, x - 150, y)) << x << "," << y;
    }
  }
}

TEST(DogAtKennel, LeavesNoPixelOfTheDogAtHome) {
  Screen s = GrassScreen();
  Kennel(s);
  Flowers(s);
  DogAtHome(s);
  DogAtKennel(s);
  ExpectAllGrass(s, {341, 0, 499, 300}, "home place after DogAtKennel");
  EXPECT_EQ(Pixel(s, 300, 200), 0) << "the dog stands by the kennel";
}

TEST(ClearDogAtKennel, LeavesGrassWholeBowlAndTheBareRoofTip) {
  Screen garden = GrassScreen();
  Kennel(garden);
  Flowers(garden);
  Screen s = garden;
  DogAtHome(s);
  DogAtKennel(s);
  ClearDogAtKennel(s);
  EXPECT_EQ(s.fill_color(), 15);
  ExpectAllGrass(s, {251, 0, 499, 300}, "both dog places");
  // The bowl is whole again, pixel for pixel as the kennel drew it.
  for (int y = 260; y <= 280; ++y) {
    for (int x = 150; x <= 250; ++x) {
      ASSERT_EQ(Pixel(s, x, y), Pixel(garden, x, y)) << "bowl " << x << "," << y;
    }
  }
  // The roof's three rightmost columns show grass; left of them the roof is untouched.
  ExpectAllGrass(s, {218, 100, 220, 125}, "roof tip");
  EXPECT_NE(Pixel(garden, 220, 120), GrassAt(220, 120));
  for (int y = 70; y <= 125; ++y) EXPECT_EQ(Pixel(s, 217, y), Pixel(garden, 217, y)) << y;
}

}  // namespace
}  // namespace kudlen::scene
