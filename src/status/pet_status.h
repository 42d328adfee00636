// The pet as the save file holds it, and what the game would make of it on a given date and time:
// a start now, today's uses of each action against its daily limit, the good hours and the next
// one in which a use still helps, what a use now would do, what a start on each of the next days
// would cost, and the day a start would find the pet dead. Every answer is the game's own care
// rule or reckoning, run on a copy of the record.
//
// One model for every way of showing it: the text report, the JSON report, the calendar and the
// reminder are made from a PetStatus. Nothing here reads a file or the clock, so that the same code
// builds for the browser: the caller hands in the saved record and the local date and time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/result.h"
#include "pet/pet_record.h"

namespace kudlen::status {

// The calendar day `days` after `date`, with its weekday (0 Sunday).
Date DaysAfter(const Date& date, int days);

// What a start on `date` would find: the record after the reckoning, and whether the pet lived.
struct StartForecast {
  Date date;
  PetRecord record;
  LifeOutcome outcome;
  int days_gained;  // the age the reckoning added
};

// A start on `today` and on each day after it, up to and including the first that finds the pet
// dead, by the calendar (which the game's reckoning of months may count otherwise). At most
// `max_days` + 1 forecasts.
std::vector<StartForecast> ForecastStarts(const PetRecord& saved, const Date& today,
                                          int max_days = 40);

// What one use does: the changes of the three numbers, or the death it brings.
struct UseEffect {
  int love = 0, health = 0, weight = 0;
  LifeOutcome death;
  bool operator==(const UseEffect&) const = default;
};

// The effect of a use of `action` on `record` on `date` at `hour`: the game's care rule on a copy.
UseEffect EffectOfUse(const PetRecord& record, CareAction action, const Date& date, int hour);

// Whole hours [from, to] of a day (to inclusive, so 22..5 for a span over midnight).
struct HourSpan {
  int from, to;
};

// The good hours of an action as spans of the day, from its rule; none for Cure.
std::vector<HourSpan> GoodHourSpans(CareAction action);

// The first hour at which a use of the action helps: in its good hours and within its daily
// limit, today's uses counted. Today from `hour` on, then tomorrow (when the count starts again).
struct NextGoodHour {
  int days_ahead;  // 0 today, 1 tomorrow
  int hour;
  bool now;  // the present hour
};

struct ActionStatus {
  CareAction action;
  const char* name;                  // "feed"
  int used_today;                    // uses counted on today's date
  int daily_limit;                   // 0: none
  std::vector<HourSpan> good_hours;  // empty for Cure
  int helps_while_health_below;      // Cure: the health under which it helps; 0 otherwise
  std::optional<NextGoodHour> next;  // none for Cure (and for an action never good)
  UseEffect use_now;                 // a use at the present hour
  UseEffect use_next;                // a use at the next good hour (Cure: none)
};

struct PetStatus {
  Date today;
  ClockTime now;
  std::optional<PetRecord> saved;  // none: no pet, for the reason in `why_none`
  std::string why_none;
  StartForecast start_now{};                             // the reckoning of a start now
  std::array<ActionStatus, kCareActionCount> actions{};  // after a start now, when it lives
  std::vector<StartForecast> later;   // a start on each following day, to the first death
  std::optional<Date> last_free_day;  // the last day a start costs nothing
  bool dead_since_today = false;      // a start now finds the pet dead; one yesterday would not
  bool StartsDead() const { return !saved || start_now.outcome.has_value(); }
  // The first start that finds the pet dead, now or later, if nobody comes.
  const StartForecast* DeathStart() const {
    const StartForecast& last = later.empty() ? start_now : later.back();
    return last.outcome ? &last : nullptr;
  }
  // What a start costs against the saved record (zero where it costs nothing).
  UseEffect StartCost(const StartForecast& start) const;
};

// The status of the record read from the save file (a failure: no pet, for its reason) on
// `today` at `now`.
PetStatus MakePetStatus(const Result<PetRecord>& saved, const Date& today, const ClockTime& now);

// "feed"; "illness", "hunger", "a new year".
const char* ActionName(CareAction action);
const char* CauseName(DeathCause cause);

}  // namespace kudlen::status
