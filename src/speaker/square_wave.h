// The PC speaker as a sound, for every front end that plays it (the window's speaker, and the
// page's through src/speaker/square_wave_module.cpp): one gate in front of the PC timer's square
// wave. At any instant the speaker is either on, at one pitch, or off; the wave is made
// band-limited so that it can be sampled without aliasing. Every edge of the wave (and of the
// speaker turning on and off) is drawn as a step smoothed by a windowed-sinc kernel; between edges
// the level is flat, +1 or -1 while the speaker is on, 0 while it is off.
//
// Times are sample positions, absolute and fractional. Switches are played in the order they are
// given, each at its time (a switch given a time before the one before it, or before what has
// been rendered, is played at the earliest moment it still can be). The output lags the switches
// by kDelay samples (half the kernel).
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace kudlen {

// The timer's input clock and the pitch it gives for a wanted frequency: the whole divisor
// nearest to kTimerHz / hertz.
constexpr double kTimerHz = 1193182.0;
double TimerPitch(int hertz);

class SquareWave {
 public:
  static constexpr int kDelay = 32;  // samples; the kernel spans twice this
  // The game clicks the speaker by switching it on and at once off again, which on the PC took a
  // few microseconds of the processor's time; here the two switches can come closer together than
  // one sample, and such a click would not be heard. So the speaker stays on for at least
  // kClickSeconds after it was switched on, unless the next switch comes sooner: the click is a
  // short pulse of the wave, never a sound on top of the next one.
  static constexpr double kClickSeconds = 0.0001;

  explicit SquareWave(int sample_rate);

  void ToneOn(double at, int hertz);
  void ToneOff(double at);
  // Renders the next `n` samples at full scale (-1 to 1 before the amplitude).
  void Render(float* out, int n, float amplitude);

  int64_t rendered() const { return rendered_; }
  // Nothing sounding or queued and every edge rendered: the output stays exactly 0.
  bool quiet() const;
  int sample_rate() const { return rate_; }

 private:
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  struct Switch {
    double at;
    int hertz;  // 0: off
  };
  void Edge(double at, float height);  // a step of `height` at `at`, into the ring
  void Advance(double until);          // switches and tone edges before `until`
  void Apply(const Switch& s);
  void Silence(double at);

  int rate_;
  // The smoothed unit step over the kernel span, one table for every wave at this rate.
  std::shared_ptr<const std::vector<float>> step_table_;
  std::vector<float> ring_;    // pending contributions, indexed by sample & mask
  std::vector<float> settle_;  // full steps that take effect at a sample
  int64_t mask_;
  int64_t rendered_ = 0;
  float level_ = 0;  // settled output level
  std::deque<Switch> switches_;
  double last_given_ = 0;  // the time of the switch given last
  // The gate.
  bool on_ = false;
  float wave_ = 0;          // +1 or -1 while on
  double on_at_ = -kNever;  // when it was switched on last
  double off_at_ = kNever;  // a switch-off held back to the end of a click
  double half_period_ = 0;
  double next_edge_ = 0;
  double last_edge_ = -kNever;
};

}  // namespace kudlen
