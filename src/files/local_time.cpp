/*
 * Reads the system clock and breaks it down into local calendar fields.
 */
#include "files/local_time.h"

#include <ctime>

namespace kudlen {

Date LocalDate() {
  const time_t now = time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

ClockTime LocalClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  // Nanoseconds cut down to hundredths: 987654321 gives 98, never above 99.
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, int(ts.tv_nsec / 10000000)};
}

}  // namespace kudlen
