// `kudlen --calendar FILE.ics [--days N]`: the pet's next days as an iCalendar file (RFC 5545) to
// import once into a calendar program or a phone: each action's good hours on each day while a
// use still helps (the daily limits counted as the status report counts them), the last day a
// start costs nothing, the day a start would find the pet dead (with an alarm the day before),
// and on the last days of a year the warning that the first start in the new year kills the pet.
// Times are floating local times: the game reads the local clock, wherever the player is.
// Made from the status alone, without a file or a clock, so that the page makes the same file.
#pragma once

#include <string>
#include <vector>

#include "status/pet_status.h"

namespace kudlen::status {

inline constexpr int kCalendarDefaultDays = 7;
inline constexpr int kCalendarMaxDays = 366;

struct CalendarEvent {
  std::string uid;
  Date date;
  bool all_day;
  int from_hour;  // timed events: from `from_hour`:00 to `to_hour`:00 on `date` (24: midnight)
  int to_hour;
  std::string summary;      // what to do and why, in one line
  std::string description;  // the same, and what a use does in and outside these hours
  std::string alarm;        // set: an alarm with this text at 19:00 the day before
};

// The events of the `days` days from `status.today` on (today from its present hour).
std::vector<CalendarEvent> CalendarEvents(const PetStatus& status, int days);

// The iCalendar file of `events`, stamped `utc_stamp` (the making's time in UTC, as
// "20261220T162800Z").
std::string CalendarFile(const std::vector<CalendarEvent>& events, const std::string& utc_stamp);

}  // namespace kudlen::status
