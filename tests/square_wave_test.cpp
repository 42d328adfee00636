// The speaker's band-limited square wave: pitch from the PC timer, exact lengths, no aliasing,
// clicks that can be heard, and the same sound whatever the block size.
#include "platform/window/square_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace kudlen::window {
namespace {

constexpr int kRate = 48000;

struct Switch {
  double at;  // sample position
  int hertz;  // 0: off
};

std::vector<float> Play(const std::vector<Switch>& switches, int samples, int block = 480) {
  SquareWave wave(kRate);
  for (const Switch& s : switches) {
    if (s.hertz) {
      wave.ToneOn(s.at, s.hertz);
    } else {
      wave.ToneOff(s.at);
    }
  }
  std::vector<float> out(samples);
  for (int done = 0; done < samples; done += block)
    wave.Render(out.data() + done, std::min(block, samples - done), 1.0f);
  return out;
}

// The amplitude of the component at `hertz` over out[from, to), Hann-windowed.
double Amplitude(const std::vector<float>& out, int from, int to, double hertz) {
  std::complex<double> sum = 0;
  double weights = 0;
  for (int n = from; n < to; ++n) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (n - from) / (to - from));
    sum += w * double(out[n]) * std::polar(1.0, -2 * std::numbers::pi * hertz * n / kRate);
    weights += w;
  }
  return 2 * std::abs(sum) / weights;
}

TEST(SquareWave, PitchIsTheTimersWholeDivisorNearestTheFrequency) {
  const struct {
    int hertz;
    double divisor;
  } cases[] = {{19, 62799}, {50, 23864}, {200, 5966}, {300, 3977},
               {400, 2983}, {800, 1491}, {10000, 119}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(TimerPitch(c.hertz), kTimerHz / c.divisor) << c.hertz << " Hz";
}

TEST(SquareWave, ATonePlaysAtItsPitchForExactlyItsLengthThenSilence) {
  const double on = 1000.25, off = on + 0.5 * kRate;
  const std::vector<float> out = Play({{on, 300}, {off, 0}}, kRate);
  std::vector<int> edges;  // where the wave crosses zero while it sounds
  int first_loud = -1, last_loud = -1;
  for (int n = 1; n < int(out.size()); ++n) {
    if (std::abs(out[n]) > 0.5) {
      if (first_loud < 0) first_loud = n;
      last_loud = n;
    }
    if (n > first_loud + 5 && first_loud >= 0 && (out[n - 1] > 0) != (out[n] > 0) &&
        n < off + SquareWave::kDelay - 5)
      edges.push_back(n);
  }
  ASSERT_GT(edges.size(), 2u);
  const double half = double(edges.back() - edges.front()) / (edges.size() - 1);
  EXPECT_NEAR(kRate / (2 * half), TimerPitch(300), 0.01);
  EXPECT_NEAR(first_loud, on + SquareWave::kDelay, 1.5);
  EXPECT_NEAR(last_loud, off + SquareWave::kDelay, 1.5);
  for (int n = int(off) + 2 * SquareWave::kDelay + 2; n < int(out.size()); ++n)
    ASSERT_EQ(out[n], 0.0f) << "sample " << n << " after the tone";
}

TEST(SquareWave, TheSoundDoesNotDependOnTheBlockSize) {
  const std::vector<Switch> switches = {{100.7, 10000}, {1540.2, 0},   {1541.0, 19},
                                        {9000.5, 0},    {9000.5, 500}, {9000.5, 0}};
  const std::vector<float> reference = Play(switches, 12000, 480);
  for (int block : {1, 37, 1024, 4096}) {
    const std::vector<float> out = Play(switches, 12000, block);
    for (size_t n = 0; n < out.size(); ++n)
      ASSERT_NEAR(out[n], reference[n], 1e-5) << "block " << block << ", sample " << n;
  }
}

TEST(SquareWave, TheHighTickHasNoAliasesOfItsOvertones) {
  const std::vector<float> out = Play({{0, 10000}, {double(kRate), 0}}, kRate);
  const double pitch = TimerPitch(10000);
  const double fundamental = Amplitude(out, 4800, 43200, pitch);
  EXPECT_NEAR(fundamental, 4 / std::numbers::pi, 0.2);
  // Sampled plainly, the odd overtones above half the sample rate fold back into the audible
  // range at a fifth, a seventh, ... of the fundamental.
  for (int k : {3, 5, 7, 9, 11}) {
    double alias = std::fmod(k * pitch, kRate);
    if (alias > kRate / 2) alias = kRate - alias;
    EXPECT_LT(Amplitude(out, 4800, 43200, alias), 1e-3 * fundamental)
        << "overtone " << k << " folded to " << alias << " Hz";
  }
}

TEST(SquareWave, ABurstOfClicksIsAShortBuzz) {
  std::vector<Switch> burst;
  for (int i = 0; i < 500; ++i) {
    burst.push_back({1000.0 + i * 0.01, 500});
    burst.push_back({1000.0 + i * 0.01, 0});
  }
  const std::vector<float> out = Play(burst, kRate / 2);
  int first = -1, last = -1, pulses = 0;
  for (int n = 1; n < int(out.size()); ++n) {
    if (std::abs(out[n]) > 0.3) {
      if (first < 0) first = n;
      last = n;
    }
    if (out[n - 1] <= 0.3 && out[n] > 0.3) ++pulses;
  }
  ASSERT_GE(first, 0) << "the clicks were silent";
  const double spread = 500 * SquareWave::kClickSpacingSeconds * kRate;
  EXPECT_NEAR(last - first, spread, 0.05 * spread);
  EXPECT_GT(pulses, 250) << "the clicks ran together";
}

}  // namespace
}  // namespace kudlen::window
