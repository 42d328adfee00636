#include "recorded_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "platform/window/speaker.h"
#include "speaker/square_wave.h"

namespace kudlen::bench {
namespace {

using kudlen::SquareWave;
using window::Speaker;

constexpr double kPerMs = Speaker::kRate / 1000.0;

// The squared difference between the recording and the speaker's wave for the switches
// first..last at positions `at` (in samples) over [from, to).
double Misfit(const std::vector<int16_t>& recording, double level,
              const std::vector<SpeakerSwitch>& logged, const std::vector<double>& at, size_t first,
              size_t last, int64_t from, int64_t to) {
  const int64_t origin = int64_t(std::floor(at[first])) - 2 * SquareWave::kDelay;
  SquareWave wave(Speaker::kRate);
  for (size_t i = first; i <= last; ++i) {
    if (logged[i].hertz) {
      wave.ToneOn(at[i] - origin, logged[i].hertz);
    } else {
      wave.ToneOff(at[i] - origin);
    }
  }
  std::vector<float> out(to - origin);
  wave.Render(out.data(), int(out.size()), 1.0f);
  double sum = 0;
  for (int64_t n = std::max<int64_t>(from, 0); n < to && n < int64_t(recording.size()); ++n) {
    const double d = recording[n] / level - out[n - origin];
    sum += d * d;
  }
  return sum;
}

}  // namespace

std::vector<int16_t> ReadRecording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  return samples;
}

std::vector<double> HeardSwitches(const std::vector<int16_t>& recording, double level,
                                  const std::vector<SpeakerSwitch>& logged) {
  std::vector<double> heard;
  if (logged.empty()) return heard;
  // The recording starts with the device; the first switch is where the sound first rises.
  size_t loud = 0;
  while (loud < recording.size() && std::abs(recording[loud]) < 0.5 * level) ++loud;
  const double first = double(loud) - SquareWave::kDelay;
  std::vector<double> at;  // where each switch would be if the log's stamps held exactly
  for (const SpeakerSwitch& s : logged) at.push_back(first + (s.ms - logged[0].ms) * kPerMs);

  // Switches closer together than this are heard as one moment (a tone that ends as the next one
  // begins): they are looked for together, as the log spaced them.
  constexpr double kTogetherMs = 0.1;
  std::vector<std::pair<size_t, size_t>> moments;
  for (size_t j = 0; j < logged.size(); ++j) {
    if (!moments.empty() && logged[j].ms - logged[j - 1].ms < kTogetherMs) {
      moments.back().second = j;
    } else {
      moments.push_back({j, j});
    }
  }
  heard.assign(logged.size(), 0);
  for (size_t m = 0; m < moments.size(); ++m) {
    const auto [a, b] = moments[m];
    // The last switch-on before it sets the wave's phase and level around this moment.
    size_t context = a;
    while (context > 0 && !(context < a && logged[context].hertz)) --context;
    // From a little before the moment to past the first edge of the tone it starts: a tone can
    // begin on the level the one before ended on, and then only its first edge shows where.
    const double first_edge =
        logged[b].hertz ? Speaker::kRate / TimerPitch(logged[b].hertz) / 2 : 0;
    const int64_t from = int64_t(at[a]) - 40;
    const int64_t to = int64_t(at[b] + first_edge) + 3 * SquareWave::kDelay + 40;
    const double lower = m > 0 ? at[moments[m - 1].second] : -1e18;
    std::vector<double> trial = at;
    double best = 0, best_misfit = std::numeric_limits<double>::infinity();
    auto search = [&](double centre, double half_width, double step) {
      for (double shift = centre - half_width; shift <= centre + half_width + 1e-9; shift += step) {
        if (at[a] + shift < lower) continue;  // never before the moment before it
        for (size_t i = a; i <= b; ++i) trial[i] = at[i] + shift;
        const double misfit = Misfit(recording, level, logged, trial, context, b, from, to);
        if (misfit < best_misfit) {
          best_misfit = misfit;
          best = shift;
        }
      }
    };
    // Finely enough not to take the high tick's next period for the moment.
    search(0, 8, 0.1);
    search(best, 0.1, 0.01);
    search(best, 0.01, 0.001);
    // Later moments are looked for from where this one was heard.
    for (size_t i = a; i < at.size(); ++i) at[i] += best;
    for (size_t i = a; i <= b; ++i) heard[i] = (at[i] - first) / kPerMs;
  }
  return heard;
}

}  // namespace kudlen::bench
