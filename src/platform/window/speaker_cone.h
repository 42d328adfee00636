// The sound of the PC's own small speaker, for players who want it rather than the clean square
// wave: its cone hardly moves below a couple of hundred hertz and rolls off gently in the
// treble, so the low beeps come out as the ticking buzz the game had on a PC.
#pragma once

namespace kudlen::window {

class SpeakerCone {
 public:
  static constexpr double kLowHz = 200;    // the high-pass, second order
  static constexpr double kHighHz = 5000;  // the low-pass, first order
  // What the cone takes of the wave, so that the edges of the low tones, which the high-pass
  // turns into spikes twice the wave's height, stay at the level of the clean sound.
  static constexpr float kGain = 0.5f;

  explicit SpeakerCone(int sample_rate);
  void Filter(float* samples, int n);  // in place
  // The cone has come to rest: what it still gives is far below one step of the output.
  bool settled() const;
  void Reset();

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double Step(double x);
  };
  static Biquad HighPass(double hertz, double q, int rate);
  static Biquad LowPass(double hertz, int rate);
  Biquad high_;
  Biquad low_;
};

}  // namespace kudlen::window
