// `kudlen --calendar FILE.ics [--days N] [--alarms]`: the pet's next days as an iCalendar file (RFC
// 5545) to import once into a calendar program or a phone. Short titles ("Kudlen: feed (good
// hour)"), what a use does and why in the description. Each day: the good hours while a use still
// helps, one event for the actions whose good hours are the same ("Kudlen: play, clean"), the
// day's uses counted on today's events only (a later day's count starts at 0, so those say the
// daily limit); the last day a start costs nothing, each day a start costs, the day a start would
// find the pet dead and 31 December, each with an alarm the evening before and one that morning;
// alarms at the good hours only when asked for. Times are floating local times: the game reads the
// local clock, wherever the player is. Made from the status alone, without a file or a clock, so
// that the page makes the same file.
#pragma once

#include <string>
#include <vector>

#include "status/pet_status.h"

namespace kudlen::status {

inline constexpr int kCalendarDefaultDays = 7;
inline constexpr int kCalendarMaxDays = 366;

struct CalendarAlarm {
  int hours_from_start;  // -4: 20:00 the evening before an all-day event
  std::string text;
};

struct CalendarEvent {
  std::string uid;
  Date date;
  bool all_day;
  int from_hour;  // timed events: from `from_hour`:00 to `to_hour`:00 on `date` (24: midnight)
  int to_hour;
  std::string summary;      // the title, at most about 40 characters
  std::string description;  // what to do, what it does, and why
  std::vector<CalendarAlarm> alarms;
};

// The events of the `days` days from `status.today` on (today from its present hour); with
// `good_hour_alarms` an alarm at the start of each good hour too.
std::vector<CalendarEvent> CalendarEvents(const PetStatus& status, int days,
                                          bool good_hour_alarms = false);

// The iCalendar file of `events`, stamped `utc_stamp` (the making's time in UTC, as
// "20261220T162800Z").
std::string CalendarFile(const std::vector<CalendarEvent>& events, const std::string& utc_stamp);

}  // namespace kudlen::status
