/*
 * Works out from a saved record what a start today or on a later day would do to the pet, and what
 * each care action would bring now and at its next good hour. MakePetStatus drives it: it
 * forecasts the starts first, then judges the actions on the record as today's start leaves it.
 * The care and absence rules are run on copies, so the saved record stays as it was read.
 */
#include "status/pet_status.h"

#include <chrono>

#include "care/care_rules.h"
#include "care/care_table.h"
#include "pet/absence_reckoning.h"

namespace kudlen::status {
namespace {

// In the order of the CareAction values, which begin at 1; ActionName subtracts 1 to index it.
constexpr std::array<const char*, kCareActionCount> kActionNames = {"feed",  "cure",  "play",
                                                                    "sleep", "clean", "wash"};

// The uses of the action counted on `d`: its log's count when the log is dated `d`.
int UsesOn(const PetRecord& r, CareAction a, const Date& d) {
  const bool dated = r.Slot(PetRecord::LogSlot(a, 0)) == d.year &&
                     r.Slot(PetRecord::LogSlot(a, 1)) == d.month &&
                     r.Slot(PetRecord::LogSlot(a, 2)) == d.day;
  return dated ? r.Slot(PetRecord::LogSlot(a, 3)) : 0;
}

// The cure is judged by the pet's health, not by the hour, so it gets no good hours and no next
// hour.
bool HasHours(const care::CareRule& rule) { return rule.action != CareAction::kCure; }

// Whether a use at `hour` helps, with `used` uses already counted on that day.
bool HelpsAt(const care::CareRule& rule, int hour, int used) {
  // The use being considered counts too: with a limit of 3, it is within after 2 uses and not
  // after 3.
  const bool within = rule.daily_limit == care::kNoDailyLimit || used + 1 <= rule.daily_limit;
  return within && rule.helps(hour, 0);
}

// Covers the rest of today and all of tomorrow, when the day's uses start again from 0. From hour
// 22, step 2 is hour 0 of tomorrow, and step 26 would be the day after and ends the search.
std::optional<NextGoodHour> FindNextGoodHour(const care::CareRule& rule, int hour, int used) {
  for (int step = 0; step < 48; ++step) {
    const int days = (hour + step) / 24;
    if (days > 1) break;
    const int h = (hour + step) % 24;
    if (HelpsAt(rule, h, days == 0 ? used : 0)) return NextGoodHour{days, h, step == 0};
  }
  return std::nullopt;
}

}  // namespace

const char* ActionName(CareAction action) { return kActionNames[int(action) - 1]; }

const char* CauseName(DeathCause cause) {
  switch (cause) {
    case CauseIllness:
      return "illness";
    case CauseNewYear:
      return "a new year";
    default:
      return "hunger";
  }
}

// Counting in sys_days carries over months and leap years, and `days` may be negative: 31 January
// plus 1 is 1 February. The weekday runs from 0 for Sunday, as tm_wday does.
Date DaysAfter(const Date& date, int days) {
  using namespace std::chrono;
  const sys_days day = sys_days(year_month_day(year(date.year), month(unsigned(date.month)),
                                               std::chrono::day(unsigned(date.day)))) +
                       std::chrono::days(days);
  const year_month_day ymd(day);
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
          int(weekday(day).c_encoding())};
}

std::vector<StartForecast> ForecastStarts(const PetRecord& saved, const Date& today, int max_days) {
  std::vector<StartForecast> starts;
  for (int n = 0; n <= max_days; ++n) {
    // Every forecast begins from the saved record, not from the day before: it is one absence of n
    // more days, not a start on each day. A deadly start is kept as the last entry.
    StartForecast f{DaysAfter(today, n), saved, std::nullopt, 0};
    f.outcome = ReckonAbsence(f.record, f.date);
    f.days_gained = Low16(long(f.record.Age()) - saved.Age());
    starts.push_back(f);
    if (f.outcome) break;
  }
  return starts;
}

// The rule runs on a copy and the differences are taken, so the effect includes whatever the rule
// does to the record.
UseEffect EffectOfUse(const PetRecord& record, CareAction action, const Date& date, int hour) {
  PetRecord after = record;
  UseEffect e;
  e.death = ApplyCareRule(after, action, date, hour);
  e.love = after.Love() - record.Love();
  e.health = after.Health() - record.Health();
  e.weight = after.Weight() - record.Weight();
  return e;
}

std::vector<HourSpan> GoodHourSpans(CareAction action) {
  const care::CareRule& rule = care::RuleOf(action);
  std::vector<HourSpan> spans;
  if (!HasHours(rule)) return spans;
  // Wraps round midnight, so hour -1 is 23 and hour 24 is 0.
  const auto good = [&](int h) { return rule.helps((h + 24) % 24, 0); };
  for (int h = 0; h < 24; ++h) {
    if (!good(h) || good(h - 1)) continue;  // not the first hour of a span
    int end = h;
    while (end < h + 23 && good(end + 1)) ++end;
    // `end` is the last good hour, not the one after. A span from 22 to 2 is found at 22, runs on
    // to 26 and is stored as 2.
    spans.push_back({h, end % 24});
  }
  return spans;
}

UseEffect PetStatus::StartCost(const StartForecast& start) const {
  if (!saved) return {};
  return {start.record.Love() - saved->Love(), start.record.Health() - saved->Health(),
          start.record.Weight() - saved->Weight(), start.outcome};
}

PetStatus MakePetStatus(const Result<PetRecord>& saved, const Date& today, const ClockTime& now) {
  PetStatus s;
  s.today = DaysAfter(today, 0);  // with its weekday
  s.now = now;
  if (!saved) {
    s.why_none = saved.reason();
    return s;
  }
  s.saved = *saved;
  std::vector<StartForecast> starts = ForecastStarts(*saved, s.today);
  // There is an entry for today, since the forecast begins at n = 0, even when that start is
  // deadly.
  s.start_now = starts.front();
  s.later.assign(starts.begin() + 1, starts.end());
  // Stops at the first start that kills or ages the pet by more than one day: gains of 1, 1 and 2
  // make the second date the last free day.
  for (const StartForecast& f : starts) {
    if (f.outcome || f.days_gained > 1) break;
    s.last_free_day = f.date;
  }
  if (s.start_now.outcome) {
    // Yesterday's start is forecast alone: if it would not have been deadly, today is the first
    // day that is. A dead pet gets no action figures.
    s.dead_since_today = !ForecastStarts(*saved, DaysAfter(s.today, -1), 0).front().outcome;
    return s;
  }
  const PetRecord& started = s.start_now.record;
  for (const care::CareRule& rule : care::kCareRules) {
    ActionStatus& a = s.actions[int(rule.action) - 1];
    a.action = rule.action;
    a.name = ActionName(rule.action);
    a.used_today = UsesOn(started, rule.action, s.today);
    a.daily_limit = rule.daily_limit;
    a.good_hours = GoodHourSpans(rule.action);
    a.use_now = EffectOfUse(started, rule.action, s.today, now.hour);
    if (!HasHours(rule)) {
      // Finds the cure's health bound by trying values: if the rule holds at 59 and not at 60, the
      // count stops at 60. The cap of 100 ends the loop should the rule hold throughout.
      while (a.helps_while_health_below < 100 && rule.helps(0, a.helps_while_health_below))
        ++a.helps_while_health_below;
      continue;
    }
    a.next = FindNextGoodHour(rule, now.hour, a.used_today);
    if (a.next)
      a.use_next =
          EffectOfUse(started, rule.action, DaysAfter(s.today, a.next->days_ahead), a.next->hour);
  }
  return s;
}

}  // namespace kudlen::status
