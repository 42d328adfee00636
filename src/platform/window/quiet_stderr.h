// Standard error held shut for a while. Opening the sound device runs the audio libraries' probes
// (ALSA, PulseAudio, JACK), and on a machine without a device some of them print lines of their
// own on standard error before SDL gives up; the player should see only the game's one line.
#pragma once

namespace kudlen::window {

// While one lives, what the process writes to standard error goes nowhere. Only for moments when
// no other thread of the game writes there (the window's thread opening the sound device, while
// the game's thread waits for the display).
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace kudlen::window
