#include "scene/figures.h"

#include <array>

#include "scene/figure.h"

namespace kudlen::scene {
namespace {

// Light-green checker over rows 0 to 300, from column `left` to the right edge. Leaves fill 10.
constexpr std::array<Step, 2> GrassSteps(int left) {
  return {{
      Fill(10),
      Bar(left, 300, Screen::MaxX(), 0),
  }};
}

// The roof's four corners as the polygon fill takes them, the last repeating the first.
constexpr std::array<Point, 4> kRoof = {{{40, 120}, {130, 70}, {220, 120}, {40, 120}}};

// Brown body, red roof with black outline, round black door, then the white bowl in front of the
// body's right corner. Leaves colour 0, fill 15.
constexpr Step kKennel[] = {
    Fill(6),
    Bar(60, 110, 200, 250),  // body
    Color(0),                // black outlines from here on
    Fill(4),
    FillPoly(kRoof),  // roof over the top rows of the body
    Fill(0),
    PieSlice(130, 200, 360, 360, 40),  // door
    Fill(15),
    Sector(200, 260, 180, 360, 50, 20),  // bowl: lower half-ellipse, flat top at y 260
};

// Three green stems meeting at (550, 290), each ending in a flower of three strokes.
// Leaves colour 5.
constexpr Step kFlowers[] = {
    Color(2),  // stems: left, middle, right
    Line(510, 250, 550, 290),
    Line(550, 210, 550, 290),
    Line(590, 250, 550, 290),
    Color(4),  // red flower on the middle stem
    Line(535, 210, 565, 230),
    Line(535, 230, 565, 210),
    Line(535, 220, 565, 220),
    Color(1),  // blue flower on the left stem
    Line(500, 250, 520, 250),
    Line(510, 240, 510, 260),
    Line(503, 257, 517, 243),
    Color(5),  // magenta flower on the right stem
    Line(580, 250, 600, 250),
    Line(590, 240, 590, 260),
    Line(597, 257, 583, 243),
};

// The dog at home, drawn up to the left eye; the eye ring follows only where asked.
constexpr Step kDogHead[] = {
    Color(0),                          // black outlines
    Fill(0),                           // solid black
    PieSlice(400, 150, 360, 360, 30),  // head
    PieSlice(420, 130, 360, 360, 10),  // ear, right
    PieSlice(380, 130, 360, 360, 10),  // ear, left
    PieSlice(450, 200, 360, 360, 40),  // body
    Circle(450, 200, 40),              // body outline, again
    Fill(15),                          // white checker
    PieSlice(385, 140, 0, 360, 5),     // eye, left
};
constexpr Step kDogEyeRing = Circle(385, 140, 5);  // in colour 0
// The rest of the dog. Leaves colour 0, fill 15.
constexpr Step kDogBody[] = {
    PieSlice(415, 140, 360, 360, 5),  // eye, right
    FillEllipse(400, 165, 20, 5),     // mouth
    Fill(15),                         // (unchanged)
    Bar(430, 200, 415, 250),          // front leg, columns 415 to 430
    FillEllipse(410, 250, 20, 5),     // front paw
    Bar(460, 220, 480, 253),          // hind leg
    FillEllipse(460, 250, 20, 5),     // hind paw
};

// The dog by the kennel stands 150 pixels left of its home place.
constexpr int kKennelDx = -150;
// Grass over the whole home place of the dog once it stands by the kennel. Leaves fill 10.
constexpr Step kClearDogAtHome[] = {
    Fill(10),
    Bar(365, 50, 490, 300),
};

// Grass over the dog by the kennel (and the roof's right tip), then the bowl whole again.
// Leaves fill 15.
constexpr Step kClearDogAtKennel[] = {
    Fill(10), Bar(218, 50, 360, 300), Fill(15),
    Sector(200, 260, 180, 360, 50, 20),  // bowl, outline in the current colour
};

}  // namespace

void Grass(Screen& s, int left) { Draw(s, GrassSteps(left)); }

void Kennel(Screen& s) { Draw(s, kKennel); }

void Flowers(Screen& s) { Draw(s, kFlowers); }

void DogAtHome(Screen& s, EyeRing ring, int dx, int dy) {
  Draw(s, kDogHead, dx, dy);
  if (ring == EyeRing::kOn) Draw(s, kDogEyeRing, dx, dy);
  Draw(s, kDogBody, dx, dy);
}

void DogAtKennel(Screen& s) {
  DogAtHome(s, EyeRing::kOn, kKennelDx, 0);
  Draw(s, kClearDogAtHome);
}

void ClearDogAtKennel(Screen& s) { Draw(s, kClearDogAtKennel); }

}  // namespace kudlen::scene
