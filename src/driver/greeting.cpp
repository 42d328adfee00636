// The greeting of a new puppy, below the garden, in the style the life loop set: the 8 x 8 font
// at size 2, in light blue. Its first line shows while the player waits for the pet; the rest once
// the pet is set up.
#include "driver/screens.h"
#include "scene/figure.h"

namespace kudlen {
namespace {

using namespace scene;

constexpr int kGreetingMs = 12000;
constexpr int kNewPetMs = 25000;

// The panel's place cleared to black.
constexpr Step kGround[] = {
    Fill(0),
    Bar(0, 300, 639, 479),
};

constexpr Text kFirstLine[] = {{10, 350, 9, "YOU BECAME A MOTHER..."}};
// The dog's drawing left its own colour: each text sets light blue again.
constexpr Text kRest[] = {
    {400, 350, 9, "FOR HIM."},
    {10, 400, 9, "LOVE AND TAKE CARE HIM."},
    {400, 400, 9, "ELSE HE`LL DIE."},
};

}  // namespace

std::span<const Text> GreetingFirstLine() { return kFirstLine; }
std::span<const Text> GreetingRest() { return kRest; }

void ShowGreeting(Platform& p) {
  Draw(p.screen, kGround);
  Write(p.screen, kFirstLine);
  p.io.PauseMs(kGreetingMs);
}

void FinishGreeting(Platform& p) {
  Write(p.screen, kRest);
  p.io.PauseMs(kNewPetMs);
}

}  // namespace kudlen
