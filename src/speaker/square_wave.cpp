/*
 * Plays queued speaker switches as a band-limited square wave. ToneOn and ToneOff only queue;
 * Render has Advance work through switches, held-back offs and wave edges in time order, and each
 * change of level becomes an Edge. An edge adds its smoothed rise to ring_ and its full height to
 * settle_ just after the rise, so a sample is the settled level plus whatever the ring holds for
 * it. Positions are absolute samples, wrapped into the rings by mask_.
 */
#include "speaker/square_wave.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

namespace kudlen {
namespace {

constexpr int kSpan = 2 * SquareWave::kDelay;
constexpr int kTableSteps = 64;  // table points per sample
// A power of two, since positions are wrapped with & mask_. An edge writes at most kChunk + kSpan
// = 2112 samples ahead of rendered_, so it can't run into slots still waiting to be read.
constexpr int64_t kRingSize = 8192;
constexpr int kChunk = 2048;  // at most this much rendered at once, so that the ring holds it

// The unit step as a band-limited signal sees it: the running integral of a Blackman-windowed
// sinc centred in the span, cut off a little below the top of the audible range.
std::vector<float> StepTable(int rate) {
  // At 48000 Hz this is 20000 / 48000, about 0.417; at 44100 Hz the 0.45 limit takes over.
  const double cutoff = std::min(20000.0, 0.45 * rate) / rate;  // cycles per sample
  const int points = kSpan * kTableSteps;
  auto kernel = [&](double u) {
    const double c = u - SquareWave::kDelay;
    const double x = 2 * cutoff * c;
    const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * u / kSpan) +
                     0.08 * std::cos(4 * std::numbers::pi * u / kSpan);
    return 2 * cutoff * sinc * w;
  };
  std::vector<double> sum(points + 1, 0.0);
  constexpr int kSub = 8;
  const double h = 1.0 / (kTableSteps * kSub);
  for (int i = 0; i < points; ++i) {
    double s = 0;
    for (int j = 0; j < kSub; ++j) {
      const double u = (i * kSub + j) * h;
      s += (kernel(u) + kernel(u + h)) * h / 2;
    }
    sum[i + 1] = sum[i] + s;
  }
  std::vector<float> table(points + 1);
  // Dividing by the total makes the last entry exactly 1, so the hand-over from ring_ to settle_
  // leaves no jump.
  for (int i = 0; i <= points; ++i) table[i] = float(sum[i] / sum[points]);
  return table;
}

// The table for a rate, made once: a wave is cheap to make.
std::shared_ptr<const std::vector<float>> SharedStepTable(int rate) {
  static std::mutex mutex;
  static std::map<int, std::shared_ptr<const std::vector<float>>> tables;
  // Held while the table is made, so a second thread asking for the same rate waits for it.
  std::lock_guard lock(mutex);
  auto& table = tables[rate];
  if (!table) table = std::make_shared<const std::vector<float>>(StepTable(rate));
  return table;
}

}  // namespace

double TimerPitch(int hertz) {
  if (hertz <= 0) return 0;
  // For 1000 Hz the divisor is 1193.182 rounded to 1193, which gives about 1000.15 Hz. The upper
  // bound keeps the pitch from going below about 18.2 Hz.
  const double divisor = std::clamp(std::round(kTimerHz / hertz), 1.0, 65535.0);
  return kTimerHz / divisor;
}

SquareWave::SquareWave(int sample_rate)
    : rate_(sample_rate),
      step_table_(SharedStepTable(sample_rate)),
      ring_(kRingSize, 0.0f),
      settle_(kRingSize, 0.0f),
      mask_(kRingSize - 1) {}

void SquareWave::ToneOn(double at, int hertz) {
  last_given_ = std::max({at, last_given_, double(rendered_)});
  // A pitch below 1 is raised to 1, because 0 in the queue means off.
  switches_.push_back({last_given_, std::max(hertz, 1)});
}

void SquareWave::ToneOff(double at) {
  last_given_ = std::max({at, last_given_, double(rendered_)});
  switches_.push_back({last_given_, 0});
}

void SquareWave::Edge(double at, float height) {
  at = std::max(at, double(rendered_));
  // The first whole sample after the edge: for 10.25 it is 11, and `first` is 0.75, so the table
  // is read from point 48 on.
  const int64_t base = int64_t(std::floor(at)) + 1;
  const double first = double(base) - at;  // in (0, 1]
  for (int k = 0; k < kSpan; ++k) {
    const double x = (first + k) * kTableSteps;
    // For an edge on a whole sample the last x equals the table's end; the limit keeps table[i +
    // 1] inside, with f = 1.
    const int i = std::min(int(x), kSpan * kTableSteps - 1);
    const double f = x - i;
    const std::vector<float>& table = *step_table_;
    const float s = float(table[i] + (table[i + 1] - table[i]) * f);
    ring_[(base + k) & mask_] += height * s;
  }
  settle_[(base + kSpan) & mask_] += height;
  last_edge_ = std::max(last_edge_, at);
}

void SquareWave::Silence(double at) {
  if (on_) Edge(at, -wave_);
  on_ = false;
  wave_ = 0;
  off_at_ = kNever;
}

void SquareWave::Apply(const Switch& s) {
  if (s.hertz == 0) {
    // An off while already off, or while one is held back, changes nothing.
    if (!on_ || off_at_ != kNever) return;
    const double click_end = on_at_ + kClickSeconds * rate_;
    if (s.at < click_end) {
      off_at_ = click_end;  // held back; the next switch, if sooner, takes over from it
    } else {
      Silence(s.at);
    }
    return;
  }
  // The timer restarts its count: the wave begins a high half.
  if (!on_) {
    Edge(s.at, 1);
  } else if (wave_ < 0) {
    // From -1 up to +1 is a step of 2. A wave already high needs no edge, just a new count.
    Edge(s.at, 2);
  }
  on_ = true;
  wave_ = 1;
  on_at_ = s.at;
  off_at_ = kNever;
  half_period_ = rate_ / TimerPitch(s.hertz) / 2;
  next_edge_ = s.at + half_period_;
}

void SquareWave::Advance(double until) {
  for (;;) {
    const double given = switches_.empty() ? kNever : switches_.front().at;
    const double tone = on_ ? next_edge_ : kNever;
    const double next = std::min({given, off_at_, tone});
    if (next >= until) return;
    // On a tie the given switch goes first, so a new tone replaces a held-back off due at the same
    // moment.
    if (next == given) {
      const Switch s = switches_.front();
      switches_.pop_front();
      Apply(s);
    } else if (next == off_at_) {
      Silence(off_at_);
    } else {
      Edge(next_edge_, -2 * wave_);
      wave_ = -wave_;
      next_edge_ += half_period_;
    }
  }
}

void SquareWave::Render(float* out, int n, float amplitude) {
  while (n > 0) {
    const int chunk = std::min(n, kChunk);
    // Has to come before the samples are read. An edge touches only samples after its own
    // position, so those from the chunk's end on can wait.
    Advance(double(rendered_ + chunk));
    for (int i = 0; i < chunk; ++i) {
      const int64_t at = (rendered_ + i) & mask_;
      level_ += settle_[at];
      settle_[at] = 0;
      out[i] = amplitude * (level_ + ring_[at]);
      // Both slots are cleared once read, because they serve again kRingSize samples later.
      ring_[at] = 0;
    }
    rendered_ += chunk;
    out += chunk;
    n -= chunk;
  }
}

bool SquareWave::quiet() const {
  return !on_ && switches_.empty() && double(rendered_) > last_edge_ + kSpan + 2;
}

}  // namespace kudlen
