// The square wave as the browser's speaker (web/speaker_worklet.js): the wave the window plays
// too, built into a small WebAssembly module of its own that the page's audio worklet runs on the
// audio thread. One wave, rendered a block at a time into a buffer the worklet reads. Built only
// by the browser build (web/CMakeLists.txt), never into a library.
#include "speaker/square_wave.h"

namespace {

using kudlen::SquareWave;

constexpr int kBlock = 128;  // an audio worklet's render quantum
SquareWave* wave = nullptr;
float block[kBlock];

}  // namespace

extern "C" {

// Starts the wave at `sample_rate`; sample 0 is the first one rendered.
__attribute__((export_name("speaker_start"))) void speaker_start(int sample_rate) {
  delete wave;
  wave = new SquareWave(sample_rate);
}

// Switches the speaker to `hertz` (0: off) at the sample position `at`.
__attribute__((export_name("speaker_switch"))) void speaker_switch(double at, int hertz) {
  if (!wave) return;
  if (hertz > 0) {
    wave->ToneOn(at, hertz);
  } else {
    wave->ToneOff(at);
  }
}

// Renders the next `n` samples (at most a block) and gives where they are.
__attribute__((export_name("speaker_render"))) float* speaker_render(int n) {
  if (n > kBlock) n = kBlock;
  if (wave) {
    wave->Render(block, n, 1.0f);
  } else {
    for (int i = 0; i < n; ++i) block[i] = 0;
  }
  return block;
}
}
