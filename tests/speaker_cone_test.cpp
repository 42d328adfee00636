// The speaker-cone sound: the PC speaker's thin response over the clean wave, never louder than it.
#include "platform/window/speaker_cone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "speaker/square_wave.h"

namespace kudlen::window {
namespace {

constexpr int kRate = 48000;

// The cone's gain for a sine of `hertz`, relative to kGain, in decibels, once it has settled.
double GainDb(double hertz) {
  SpeakerCone cone(kRate);
  std::vector<float> wave(kRate / 2);
  for (size_t n = 0; n < wave.size(); ++n)
    wave[n] = float(std::sin(2 * std::numbers::pi * hertz * n / kRate));
  cone.Filter(wave.data(), int(wave.size()));
  const float peak = *std::max_element(wave.begin() + kRate / 4, wave.end());
  return 20 * std::log10(peak / SpeakerCone::kGain);
}

TEST(SpeakerCone, CutsTheLowNotesAndRollsOffGentlyInTheTreble) {
  const struct {
    double hertz, low_db, high_db;
  } cases[] = {
      {19, -100, -40},  // the wash's very low beep: only its edges are heard
      {50, -30, -20},   // the arrows' tone
      {200, -4, -2},    // the corner of the high-pass
      {1000, -1, 0.1},  // the middle passes
      {5000, -4, -2},   // the corner of the low-pass, with no bump before it
      {10000, -9, -5},  // the tick, softened
  };
  for (const auto& c : cases) {
    const double db = GainDb(c.hertz);
    EXPECT_GE(db, c.low_db) << c.hertz << " Hz";
    EXPECT_LE(db, c.high_db) << c.hertz << " Hz";
  }
}

TEST(SpeakerCone, IsNeverLouderThanTheCleanWaveAndComesToRest) {
  // The game's lowest and highest tones and the wash's burst of clicks, one after another.
  SquareWave wave(kRate);
  double at = 100;
  for (int hertz : {19, 50, 300, 800, 10000}) {
    wave.ToneOn(at, hertz);
    wave.ToneOff(at += kRate / 4);
  }
  for (int i = 0; i < 500; ++i) {
    wave.ToneOn(at += kRate / 1000, 500);
    wave.ToneOff(at);
  }
  std::vector<float> clean(int(at) + kRate / 10);
  wave.Render(clean.data(), int(clean.size()), 1.0f);
  std::vector<float> cone = clean;
  SpeakerCone filter(kRate);
  filter.Filter(cone.data(), int(cone.size()));

  float clean_peak = 0, cone_peak = 0;
  for (size_t n = 0; n < clean.size(); ++n) {
    clean_peak = std::max(clean_peak, std::abs(clean[n]));
    cone_peak = std::max(cone_peak, std::abs(cone[n]));
  }
  EXPECT_LE(cone_peak, clean_peak);
  EXPECT_GT(cone_peak, 0.5f * clean_peak) << "the cone is not that quiet";
  EXPECT_TRUE(filter.settled()) << "a tenth of a second after the last click";
}

}  // namespace
}  // namespace kudlen::window
