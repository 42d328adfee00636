#include "platform/window/monotonic_clock.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kudlen::window {

void TightenTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0); }

bool RunBeforeOrdinaryThreads() {
#ifdef __linux__
  // The lowest real-time priority is enough to come before every ordinary thread, and leaves a
  // sound server's own real-time threads before this one. Programs this thread starts would not
  // inherit it (SCHED_RESET_ON_FORK).
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0)
    return true;
  // RealtimeKit grants it to a desktop session's programs that have no such right themselves.
  return SDL_LinuxSetThreadPriorityAndPolicy(gettid(), SDL_THREAD_PRIORITY_LOW, SCHED_FIFO) == 0;
#else
  return false;
#endif
}

}  // namespace kudlen::window
