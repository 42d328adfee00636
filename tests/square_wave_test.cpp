// The speaker's band-limited square wave: pitch from the PC timer, exact lengths, no aliasing,
// clicks that can be heard, and the same sound whatever the block size.
#include "speaker/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace kudlen {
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

// The highest a steady tone's wave reaches (the overshoot of its band-limited edges), wherever
// its edges fall between two samples.
double SteadyBeepPeak() {
  static const double peak = [] {
    double highest = 0;
    const int length = kRate / 4;
    for (double start = 0; start < 1; start += 1.0 / 128) {
      const std::vector<float> out = Play({{start, 19}, {start + length, 0}}, length);
      for (int n = kRate / 100; n < length - kRate / 100; ++n)
        highest = std::max(highest, double(std::abs(out[n])));
    }
    return highest;
  }();
  return peak;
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

// The wash's noise as the game makes it: a very low beep, a short pause, a burst of 500 clicks
// (the speaker switched on at 500 Hz and at once off), and at once the next beep. However close
// the clicks come, the speaker is one gate: each click sounds when it is made and for no longer
// than a click or the time to the next switch, the next beep sounds alone from its start, and
// nothing is louder than the steady beep.
TEST(SquareWave, ClicksAreOneVoiceWithTheTones) {
  constexpr double kMs = kRate / 1000.0;
  constexpr double kMicro = kRate / 1e6;
  const double click = SquareWave::kClickSeconds * kRate;
  const struct {
    const char* what;
    double spacing;  // samples from one click to the next
    double gap;      // samples from the last click to the next beep
  } cases[] = {
      {"all at one instant", 0, 0},
      {"a microsecond apart, as fast as the switches go", 1 * kMicro, 0.5 * kMicro},
      {"closer than a click", 0.6 * click, 0.3 * click},
      {"closer than the wave's period", 0.25 * kMs, 0.25 * kMs},
      {"a millisecond apart, the beep right after", 1 * kMs, 0.2 * kMicro},
      {"a millisecond apart, the beep after a millisecond", 1 * kMs, 1 * kMs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double beep_off = 250 * kMs, first_click = beep_off + 12 * kMs;
    const double last_click = first_click + 499 * c.spacing, next_beep = last_click + c.gap;
    const int samples = int(next_beep + 300 * kMs);
    std::vector<Switch> beeps = {
        {0, 19}, {beep_off, 0}, {next_beep, 19}, {next_beep + 250 * kMs, 0}};
    std::vector<Switch> game = {beeps[0], beeps[1]};
    for (int i = 0; i < 500; ++i) {
      game.push_back({first_click + i * c.spacing, 500});
      game.push_back({first_click + i * c.spacing + std::min(0.1 * kMicro, c.spacing / 2), 0});
    }
    game.push_back(beeps[2]);
    game.push_back(beeps[3]);
    const std::vector<float> out = Play(game, samples), alone = Play(beeps, samples);

    const double steady = SteadyBeepPeak();
    for (int n = 0; n < samples; ++n)
      ASSERT_LE(std::abs(out[n]), steady) << "sample " << n << " is above the steady beep";

    // Before the first click and from the next beep's start on, the beeps sound alone.
    const int settle = 2 * SquareWave::kDelay + 1;
    for (int n = 0; n < samples; ++n) {
      if (n >= int(first_click) && n < int(next_beep) + settle) continue;
      ASSERT_NEAR(out[n], alone[n], 1e-5) << "sample " << n << " holds a click";
    }
    // The burst sounds while it is made, for no longer than its last click.
    int first_loud = -1, last_loud = -1, pulses = 0;
    for (int n = int(beep_off) + settle; n < int(next_beep) + settle; ++n) {
      if (std::abs(out[n]) <= 0.5) continue;
      if (first_loud < 0) first_loud = n;
      if (n >= int(next_beep) + SquareWave::kDelay - 2) continue;
      last_loud = n;
      if (std::abs(out[n - 1]) <= 0.5) ++pulses;
    }
    ASSERT_GE(first_loud, 0) << "the clicks were silent";
    EXPECT_NEAR(first_loud, first_click + SquareWave::kDelay, 2);
    if (c.gap >= click) {
      EXPECT_NEAR(last_loud, last_click + click + SquareWave::kDelay, 2);
      if (c.spacing >= 2 * click) {
        EXPECT_EQ(pulses, 500) << "each click is heard";
      }
    }
  }
}

// However the clicks are spaced, the wave never goes above a steady tone's level.
TEST(SquareWave, NoSpacingOfClicksIsLouderThanASteadyTone) {
  const double steady = SteadyBeepPeak();
  for (double spacing = 0; spacing < 20; spacing += 0.37) {
    std::vector<Switch> burst;
    for (int i = 0; i < 200; ++i) {
      burst.push_back({100 + i * spacing, 500});
      burst.push_back({100 + i * spacing, 0});
    }
    const std::vector<float> out = Play(burst, int(300 + 200 * spacing));
    for (size_t n = 0; n < out.size(); ++n)
      ASSERT_LE(std::abs(out[n]), steady) << "clicks " << spacing << " samples apart, sample " << n;
  }
}

// A switch given out of order is played after the one before it, never before.
TEST(SquareWave, SwitchesArePlayedInTheOrderGiven) {
  const std::vector<float> out = Play({{2000, 300}, {1000, 0}, {1000, 300}, {4000, 0}}, 6000);
  for (int n = 0; n < 2000; ++n) ASSERT_EQ(out[n], 0.0f) << "sample " << n;
  EXPECT_GT(out[2000 + SquareWave::kDelay + 10], 0.5);
}

}  // namespace
}  // namespace kudlen
