// The window build's clock (the platform's monotonic one) and what it asks of the kernel for the
// game's thread to wake on time.
#pragma once

#include "platform/monotonic_clock.h"

namespace kudlen::window {

using kudlen::Clock;
using kudlen::MillisecondsBetween;
using kudlen::Now;
using kudlen::TimePoint;

// Asks the kernel to wake this thread as close to its deadlines as it can (no timer slack).
void TightenTimerSlack();

// Asks for this thread to be run before any ordinary one, so that a machine busy on every core
// cannot hold it past the speaker's margin: the lowest real-time priority (SCHED_FIFO), set
// directly where the system grants it (a real-time limit, or the right to raise priority),
// else through the session's RealtimeKit by SDL. Gives whether it was granted; where it is not,
// the thread stays as it was.
bool RunBeforeOrdinaryThreads();

}  // namespace kudlen::window
