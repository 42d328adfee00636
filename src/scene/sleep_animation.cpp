// Sleeping: the dog goes into the kennel; three times its eyes open in the dark door with a short
// beep, and the door goes dark again. The dog stays out of sight until it is next drawn at home.
#include "scene/animations.h"
#include "scene/cues.h"
#include "scene/figures.h"

namespace kudlen::scene {
namespace {

constexpr int kBlinks = 3;

// The dog inside the kennel, white checker with black outlines: drawn in the colour 0 and fill 15
// that the kennel figures leave behind.
constexpr Cue kDogInDoor[] = {
    PieSlice(115, 190, 0, 360, 5),    // left eye
    PieSlice(145, 190, 360, 360, 5),  // right eye
    FillEllipse(130, 215, 20, 5),     // mouth
};

// One blink: the eyes open for two seconds (the first time over the dog already there, so eyes
// and mouth show together), then the door is the kennel's plain black disc for two seconds.
constexpr Cue kBlink[] = {
    Tone(100, 50),
    Pause(50),
    Fill(15),
    PieSlice(115, 190, 0, 360, 5),    // left eye
    PieSlice(145, 190, 360, 360, 5),  // right eye
    Pause(2000),
    Fill(0),
    PieSlice(130, 200, 360, 360, 40),  // the door
    Pause(2000),
};

}  // namespace

void SleepAnimation(Platform& p) {
  // The dog is by the kennel only while it is drawn: at once it is painted over and the bowl is
  // whole again. Its home place is grass from here on.
  DogAtKennel(p.screen);
  ClearDogAtKennel(p.screen);
  Perform(p, kDogInDoor);
  for (int n = 1; n <= kBlinks; ++n) Perform(p, kBlink);
}

}  // namespace kudlen::scene
