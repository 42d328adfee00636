// The speaker's square wave (the window's and the page's) for the web test to hold the audio
// worklet's sound against. usage: kudlen-square-wave RATE SAMPLES AT:HERTZ...   (AT a sample
// position, HERTZ 0 for off) Prints the SAMPLES rendered at full scale, one a line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "speaker/square_wave.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RATE SAMPLES AT:HERTZ...\n", argv[0]);
    return 2;
  }
  kudlen::SquareWave wave(std::atoi(argv[1]));
  for (int i = 3; i < argc; ++i) {
    double at = 0;
    int hertz = 0;
    if (std::sscanf(argv[i], "%lf:%d", &at, &hertz) != 2) {
      std::fprintf(stderr, "not a switch: %s\n", argv[i]);
      return 2;
    }
    if (hertz > 0) {
      wave.ToneOn(at, hertz);
    } else {
      wave.ToneOff(at);
    }
  }
  // Rendered in the audio worklet's blocks.
  std::vector<float> out(std::max(std::atoi(argv[2]), 0));
  for (size_t done = 0; done < out.size(); done += 128)
    wave.Render(out.data() + done, int(std::min<size_t>(128, out.size() - done)), 1.0f);
  for (float s : out) std::printf("%.7g\n", s);
  return 0;
}
