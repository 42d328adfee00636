#include "platform/window/monotonic_clock.h"

#include <sys/prctl.h>

namespace kudlen::window {

void TightenTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0); }

}  // namespace kudlen::window
