// The one clock the backends that run on real time pause by: monotonic, never set back, in
// nanoseconds.
#pragma once

#include <chrono>

namespace kudlen {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

inline TimePoint Now() { return Clock::now(); }
inline double MillisecondsBetween(TimePoint from, TimePoint to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace kudlen
