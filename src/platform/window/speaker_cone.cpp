#include "platform/window/speaker_cone.h"

#include <cmath>
#include <numbers>

namespace kudlen::window {
namespace {

constexpr double kButterworth = std::numbers::sqrt2 / 2;
constexpr double kRest = 1e-6;  // far below one step of 16-bit output

}  // namespace

// Second-order sections as in the usual audio equaliser cookbook (bilinear transform).
SpeakerCone::Biquad SpeakerCone::HighPass(double hertz, double q, int rate) {
  const double w = 2 * std::numbers::pi * hertz / rate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// First order: 6 dB less for each octave above the corner.
SpeakerCone::Biquad SpeakerCone::LowPass(double hertz, int rate) {
  const double k = std::tan(std::numbers::pi * hertz / rate);
  return {k / (1 + k), k / (1 + k), 0, (k - 1) / (k + 1), 0};
}

double SpeakerCone::Biquad::Step(double x) {
  const double y = b0 * x + z1;
  z1 = b1 * x - a1 * y + z2;
  z2 = b2 * x - a2 * y;
  return y;
}

SpeakerCone::SpeakerCone(int sample_rate)
    : high_(HighPass(kLowHz, kButterworth, sample_rate)), low_(LowPass(kHighHz, sample_rate)) {}

void SpeakerCone::Filter(float* samples, int n) {
  for (int i = 0; i < n; ++i) samples[i] = float(kGain * low_.Step(high_.Step(samples[i])));
}

bool SpeakerCone::settled() const {
  return std::abs(high_.z1) < kRest && std::abs(high_.z2) < kRest && std::abs(low_.z1) < kRest &&
         std::abs(low_.z2) < kRest;
}

void SpeakerCone::Reset() { high_.z1 = high_.z2 = low_.z1 = low_.z2 = 0; }

}  // namespace kudlen::window
