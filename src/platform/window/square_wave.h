// The PC speaker as a sound: a square wave pitched by the PC timer, made band-limited so that it
// can be sampled without aliasing. Every edge of the wave (and of the speaker turning on and off)
// is drawn as a step smoothed by a windowed-sinc kernel; between edges the level is flat.
//
// Times are sample positions, absolute and fractional. Events must come in time order and not
// before what has been rendered. The output lags the events by kDelay samples (half the kernel).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace kudlen::window {

// The timer's input clock and the pitch it gives for a wanted frequency: the whole divisor
// nearest to kTimerHz / hertz.
constexpr double kTimerHz = 1193182.0;
double TimerPitch(int hertz);

class SquareWave {
 public:
  static constexpr int kDelay = 32;  // samples; the kernel spans twice this
  // A speaker switched on and at once off again is heard as a click; clicks closer together than
  // kClickSpacing are spread out to it, so that a burst of them is a short buzz.
  static constexpr double kClickSeconds = 0.0001;
  static constexpr double kClickSpacingSeconds = 0.0002;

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
  struct Event {
    double at;
    int hertz;  // 0: off
  };
  void Edge(double at, float height);  // a step of `height` at `at`, into the ring
  void Advance(double until);          // events and tone edges before `until`
  void Apply(const Event& e);

  int rate_;
  std::vector<float> step_table_;  // the smoothed unit step over the kernel span
  std::vector<float> ring_;        // pending contributions, indexed by sample & mask
  std::vector<float> settle_;      // full steps that take effect at a sample
  int64_t mask_;
  int64_t rendered_ = 0;
  float level_ = 0;  // settled output level
  std::deque<Event> events_;
  std::deque<std::pair<double, float>> click_edges_;  // scheduled click steps, in time order
  double next_click_ = 0;
  // The tone being played.
  bool on_ = false;
  float wave_ = 0;  // +1 or -1 while on
  double half_period_ = 0;
  double next_edge_ = 0;
  double last_edge_ = -1e18;
};

}  // namespace kudlen::window
