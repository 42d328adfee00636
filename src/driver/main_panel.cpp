// The control panel below the garden, redrawn whole at every menu pass: the six care actions as
// small pictures in white rings with their labels, the buttons of the keys N, F1 and Esc, the
// ring around the selected action and the status line with the pet's four numbers.
#include <iterator>
#include <string>

#include "driver/screens.h"
#include "scene/figure.h"

namespace kudlen {
namespace {

using namespace scene;

// The ground and the six icons, left to right.
constexpr Step kGroundAndIcons[] = {
    Color(15),
    Fill(7),
    Bar(0, 300, Screen::MaxX(), Screen::MaxY()),  // panel ground
    // Feed: a bone.
    Fill(14),
    Bar(22, 370, 58, 380),  // shaft
    Bar(15, 365, 23, 372),  // knob, upper left
    Bar(15, 385, 23, 378),  // knob, lower left
    Bar(65, 365, 57, 372),  // knob, upper right
    Bar(65, 385, 57, 378),  // knob, lower right
    // Cure: a box with a cross.
    Fill(15),
    Bar(90, 360, 130, 390),  // box
    Fill(12),
    Bar(107, 365, 113, 385),  // cross, upright
    Bar(95, 373, 125, 377),   // cross, beam
    // Play: a face.
    Color(1),
    Circle(165, 365, 5),  // left eye
    Color(6),
    Circle(195, 365, 5),  // right eye
    Color(13),
    Line(180, 365, 180, 385),  // nose
    Color(4),
    Arc(180, 385, 180, 360, 15),  // mouth, the lower half
    // Sleep: a night window with seven stars.
    Fill(0),
    Bar(230, 360, 270, 390),  // pane
    Color(15),
    Line(250, 360, 250, 390),  // frame, upright
    Line(230, 375, 270, 375),  // frame, crossbar
    PutPixel(237, 367, 15),    // seven stars
    PutPixel(255, 365, 15),
    PutPixel(265, 370, 15),
    PutPixel(255, 385, 15),
    PutPixel(265, 383, 15),
    PutPixel(240, 382, 15),
    PutPixel(237, 388, 15),
    // Clean: a brush.
    Fill(10),
    Bar(317, 380, 323, 400),  // handle
    Fill(0),
    Bar(300, 375, 340, 380),  // back of the brush
    Color(14),                // bristles: every x from 300 to 340 divisible by 3
    Line(300, 375, 300, 365),
    Line(303, 375, 303, 365),
    Line(306, 375, 306, 365),
    Line(309, 375, 309, 365),
    Line(312, 375, 312, 365),
    Line(315, 375, 315, 365),
    Line(318, 375, 318, 365),
    Line(321, 375, 321, 365),
    Line(324, 375, 324, 365),
    Line(327, 375, 327, 365),
    Line(330, 375, 330, 365),
    Line(333, 375, 333, 365),
    Line(336, 375, 336, 365),
    Line(339, 375, 339, 365),
    // Wash: a shower.
    Fill(5),
    Bar(387, 345, 393, 360),  // pipe
    Fill(8),
    Bar(385, 360, 395, 363),  // shower head
    Color(3),                 // water: every x from 380 to 400 divisible by 5
    Line(390, 363, 380, 380),
    Line(390, 363, 385, 380),
    Line(390, 363, 390, 380),
    Line(390, 363, 395, 380),
    Line(390, 363, 400, 380),
};

// The rings of the six icons, centred at x = 70 k - 30; white from here to the end of the panel.
constexpr Step kRings[] = {
    Fill(7),  // no filled shape follows: the fill left in force
    Color(15),
    Circle(40, 375, 30),
    Circle(110, 375, 30),
    Circle(180, 375, 30),
    Circle(250, 375, 30),
    Circle(320, 375, 30),
    Circle(390, 375, 30),
};

// clang-format off
constexpr Text kLabels[] = {
    {10, 430, 15, "TO FEED"},
    {80, 430, 15, "TO CURE"},
    {150, 430, 15, "TO PLAY"},
    {220, 430, 15, "TO SLEEP"},
    {300, 430, 15, "TO CLEAN"},
    {380, 430, 15, "TO WASH"},
};
// clang-format on

// The buttons of the keys N, F1 and Esc: a ring, the key inside, what it does below.
constexpr Step kButtonRings[] = {
    Circle(490, 375, 15),
    Circle(540, 375, 15),
    Circle(590, 375, 15),
};
// clang-format off
constexpr Text kButtonTexts[] = {
    {487, 372, 15, "N"},   {480, 400, 15, "NEW"},
    {534, 372, 15, "F1"},  {527, 400, 15, "HELP"},
    {579, 372, 15, "ESC"}, {577, 400, 15, "EXIT"},
};
// clang-format on

// The selection ring around action k (1-6): larger than the icon rings, on the same centres.
constexpr int kRingY = 375, kSelectionRingRadius = 35;
constexpr int RingX(int k) { return 70 * k - 30; }

constexpr StatusGroup kStatusLine[] = {
    {20, "HEALTH", 90, [](const PetRecord& r) { return r.Health(); }, 115, " %"},
    {150, "WEIGHT", 215, [](const PetRecord& r) { return r.Weight(); }, 240, " kg"},
    {300, "LOVES YOU", 400, [](const PetRecord& r) { return r.Love(); }, 430, "%"},
    {460, "AGE", 500, [](const PetRecord& r) { return r.Age(); }, 530, "day(s)"},
};

}  // namespace

std::span<const StatusGroup> StatusLine() { return kStatusLine; }
std::span<const Text> ActionLabels() { return kLabels; }
std::span<const Text> KeyButtonTexts() { return kButtonTexts; }

int ShownSelection(const Screen& s) {
  // The top of each selection ring's place is the panel's ground unless the ring is drawn there.
  for (int k = 1; k <= int(std::size(kLabels)); ++k) {
    if (s.pixels()[(kRingY - kSelectionRingRadius) * Screen::kWidth + RingX(k)] == 15) return k;
  }
  return 0;
}

void DrawMainPanel(Screen& s, int selection, const PetRecord& record) {
  Draw(s, kGroundAndIcons);
  Draw(s, kRings);
  Write(s, kLabels);  // in the text style in force: the 8 x 8 font at size 1
  // The buttons, in the order N, F1, Esc: each ring with its texts.
  for (int i = 0; i < 3; ++i) {
    Draw(s, kButtonRings[i]);
    Write(s, std::span(kButtonTexts).subspan(2 * i, 2));
  }
  Draw(s, Circle(RingX(selection), kRingY, kSelectionRingRadius));  // the selection ring
  s.SetTextStyle(kStrokeFont, 0, kStatusTextSize);
  for (const StatusGroup& g : kStatusLine) {
    s.OutTextXY(g.label_x, kStatusY, g.label);
    s.OutTextXY(g.number_x, kStatusY, std::to_string(g.number(record)));
    s.OutTextXY(g.unit_x, kStatusY, g.unit);
  }
  s.SetTextStyle(kBitmapFont, 0, 1);
}

}  // namespace kudlen
