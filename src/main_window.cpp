// kudlen: the game in a window. (The SDL2 front end lands with the window build.)
#include <cstdio>

int main() {
  std::fprintf(stderr, "kudlen: the window build is not there yet; use kudlen-replay\n");
  return 1;
}
