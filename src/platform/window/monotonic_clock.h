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

// Asks for this thread to be run before any ordinary one, so that a machine busy on every core
// cannot hold it past the speaker's margin: the lowest real-time priority (SCHED_FIFO), set
// directly where the system grants it (a real-time limit, or the right to raise priority),
// else through the session's RealtimeKit by SDL. Gives whether it was granted; where it is not,
// the thread stays as it was.
bool RunBeforeOrdinaryThreads();

}  // namespace kudlen::window
