// The date and the time of day as the system's clock shows them in the player's time zone, for
// the front ends that play on the real clock.
#pragma once

#include "base/date_time.h"

namespace kudlen {

Date LocalDate();
ClockTime LocalClock();

}  // namespace kudlen
