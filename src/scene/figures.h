// The garden's figures: grass, the kennel with its bowl, the flowers and the dog in its two places.
// Each leaves a drawing colour and fill colour behind that later drawing relies on.
#pragma once

#include "screen/screen.h"

namespace kudlen::scene {

// Light-green checker over rows 0 to 300, from column `left` (0, or 1 on the ending screen).
void Grass(Screen& s, int left = 0);
void Kennel(Screen& s);   // ends with the bowl; leaves colour 0, fill 15
void Flowers(Screen& s);  // leaves colour 5

enum class EyeRing : bool { kOff = false, kOn = true };
// The dog at its place in the garden, moved by (dx, dy) where the leap draws it elsewhere.
// Leaves colour 0, fill 15.
void DogAtHome(Screen& s, EyeRing ring = EyeRing::kOff, int dx = 0, int dy = 0);
// The dog by the kennel (with its eye ring), then grass over its home place. Leaves fill 10.
void DogAtKennel(Screen& s);
// Grass over the dog by the kennel, then the bowl whole again. Leaves fill 15.
void ClearDogAtKennel(Screen& s);

}  // namespace kudlen::scene
