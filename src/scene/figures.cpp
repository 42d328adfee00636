#include "scene/figures.h"

namespace kudlen::scene {

// Placeholders until the garden's figures land.
void Grass(Screen& s, int left) {
  s.SetFillColor(10);
  s.Bar(left, 300, Screen::MaxX(), 0);
}
void Kennel(Screen& s) {
  s.SetColor(0);
  s.SetFillColor(15);
}
void Flowers(Screen& s) { s.SetColor(5); }
void DogAtHome(Screen& s, EyeRing, int, int) {
  s.SetColor(0);
  s.SetFillColor(15);
}
void DogAtKennel(Screen& s) {
  s.SetColor(0);
  s.SetFillColor(10);
}
void ClearDogAtKennel(Screen& s) { s.SetFillColor(15); }

}  // namespace kudlen::scene
