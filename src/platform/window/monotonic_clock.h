// The one clock of the window build: monotonic, never set back, in nanoseconds.
#pragma once

#include <chrono>
#include <cstdint>

namespace kudlen::window {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

inline TimePoint Now() { return Clock::now(); }
inline double MillisecondsBetween(TimePoint from, TimePoint to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Asks the kernel to wake this thread as close to its deadlines as it can (no timer slack).
void TightenTimerSlack();

}  // namespace kudlen::window
