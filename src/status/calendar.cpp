#include "status/calendar.h"

#include <array>

#include "care/care_table.h"
#include "status/status_report.h"
#include "status/text_format.h"

namespace kudlen::status {
namespace {

// What the player does, by action in menu order.
constexpr std::array<const char*, kCareActionCount> kToDo = {
    "Feed Kudlen",         "Cure Kudlen",           "Play with Kudlen",
    "Put Kudlen to sleep", "Clean up after Kudlen", "Wash Kudlen"};

// The last year a calendar date has four digits for.
constexpr int kLastCalendarYear = 9999;

std::string Compact(const Date& d) { return Printf("%04d%02d%02d", d.year, d.month, d.day); }
std::string Iso(const Date& d) { return Printf("%04d-%02d-%02d", d.year, d.month, d.day); }

// The first hour of the day at which the action's hours are not good, for "at other hours".
int OtherHour(CareAction action) {
  int hour = 0;
  while (hour < 23 && care::RuleOf(action).helps(hour, 0)) ++hour;
  return hour;
}

// A start's cost against the saved record: "health -15, weight -5, love -10", or its death.
std::string StartCost(const PetRecord& saved, const StartForecast& f) {
  if (f.outcome) return std::string("a start finds it dead, of ") + CauseName(*f.outcome);
  UseEffect cost{f.record.Love() - saved.Love(), f.record.Health() - saved.Health(),
                 f.record.Weight() - saved.Weight(), std::nullopt};
  return "a start costs " + EffectText(cost);
}

// The good-hour events of one action on day `n` of the calendar.
void AddGoodHours(const PetStatus& s, const ActionStatus& a, int n,
                  std::vector<CalendarEvent>* out) {
  const Date date = DaysAfter(s.today, n);
  const int used = n == 0 ? a.used_today : 0;
  const int left = a.daily_limit - used;
  if (a.daily_limit != 0 && left <= 0) return;
  const PetRecord& pet = s.start_now.record;
  const int first_hour = n == 0 ? s.now.hour : 0;
  for (const HourSpan& span : a.good_hours) {
    // Over midnight, a span is two events, one each side: the count starts again at midnight.
    const HourSpan parts[2] = {{span.from, span.from <= span.to ? span.to : 23}, {0, span.to}};
    for (int p = 0; p < (span.from <= span.to ? 1 : 2); ++p) {
      const int from = std::max(parts[p].from, first_hour);
      if (from > parts[p].to) continue;
      const UseEffect good = EffectOfUse(pet, a.action, date, from);
      const UseEffect other = EffectOfUse(pet, a.action, date, OtherHour(a.action));
      if (good.death) continue;  // a use that kills is no good hour
      CalendarEvent e;
      e.uid = Printf("%sT%02d-%s@kudlen", Compact(date).c_str(), from, a.name);
      e.date = date;
      e.all_day = false;
      e.from_hour = from;
      e.to_hour = parts[p].to + 1;
      const std::string uses =
          a.daily_limit == 0 ? "" : Printf("; %d of %d uses left today", left, a.daily_limit);
      e.summary = Printf("%s, a good hour: %s (at other hours: %s)%s", kToDo[int(a.action) - 1],
                         EffectText(good).c_str(), EffectText(other).c_str(), uses.c_str());
      e.description =
          Printf("%s between %d:00 and %d:59.\nIn these hours: %s.\nAt other hours: %s.",
                 kToDo[int(a.action) - 1], from, parts[p].to, EffectText(good).c_str(),
                 EffectText(other).c_str());
      if (a.daily_limit != 0)
        e.description += Printf("\nDaily limit %d; past it every use costs health.", a.daily_limit);
      out->push_back(e);
    }
  }
}

CalendarEvent AllDay(const std::string& kind, const Date& date, const std::string& summary,
                     const std::string& description) {
  return {Compact(date) + "-" + kind + "@kudlen", date, true, 0, 0, summary, description, ""};
}

}  // namespace

std::vector<CalendarEvent> CalendarEvents(const PetStatus& s, int days) {
  std::vector<CalendarEvent> events;
  if (!s.saved) return events;
  if (s.start_now.outcome) {
    const char* cause = CauseName(*s.start_now.outcome);
    events.push_back(AllDay("dead", s.today, std::string("Kudlen is dead, of ") + cause,
                            std::string("A start now finds the pet dead, of ") + cause +
                                "; the start after brings a new puppy."));
    return events;
  }
  for (int n = 0; n < days; ++n) {
    const Date date = DaysAfter(s.today, n);
    if (date.year != s.today.year) break;  // the first start in the new year kills the pet
    for (const ActionStatus& a : s.actions) AddGoodHours(s, a, n, &events);
    if (date.month == 12 && date.day == 31) {
      events.push_back(AllDay(
          "year-end", date,
          Printf("Last day of %d with Kudlen: the first start in %d kills it, however well looked "
                 "after",
                 date.year, date.year + 1),
          Printf("The first start of the game in %d or later finds the pet dead, however well "
                 "it was looked after; the start after brings a new puppy.",
                 date.year + 1)));
    }
  }
  // A cure helps by the health, not by the hour: today, when a start now leaves it low.
  const ActionStatus& cure = s.actions[int(CareAction::kCure) - 1];
  if (s.start_now.record.Health() < cure.helps_while_health_below && !cure.use_now.death) {
    CalendarEvent e;
    e.uid = Compact(s.today) + "-cure@kudlen";
    e.date = s.today;
    e.all_day = false;
    e.from_hour = s.now.hour;
    e.to_hour = 24;
    e.summary = Printf("Cure Kudlen today: health %d is below %d, a cure gives %s",
                       s.start_now.record.Health(), cure.helps_while_health_below,
                       EffectText(cure.use_now).c_str());
    e.description = e.summary + Printf(".\nFrom health %d on a cure costs health.",
                                       cure.helps_while_health_below);
    events.push_back(e);
  }
  const PetRecord& saved = *s.saved;
  if (s.last_free_day) {
    const Date next = DaysAfter(*s.last_free_day, 1);
    std::string then = "the year ends";
    for (const StartForecast& f : s.later)
      if (f.date.year == next.year && f.date.month == next.month && f.date.day == next.day)
        then = StartCost(saved, f);
    events.push_back(AllDay("last-free-day", *s.last_free_day,
                            "Start Kudlen today: the last day a start costs nothing",
                            "Started today, the game counts no cost for the days away. From " +
                                Iso(next) + " on, " + then + "."));
  }
  if (!s.later.empty() && s.later.back().outcome) {
    const StartForecast& death = s.later.back();
    CalendarEvent e =
        AllDay("death-day", death.date,
               std::string("Start Kudlen before today: a start today finds it dead, of ") +
                   CauseName(*death.outcome),
               "If the game is not started before this day, a start today finds the pet dead, of " +
                   std::string(CauseName(*death.outcome)) + ".");
    e.alarm = "Start Kudlen today: from tomorrow a start finds it dead, of " +
              std::string(CauseName(*death.outcome));
    events.push_back(e);
  }
  // A day past the clock's last year is never reached: a calendar date cannot name it.
  std::erase_if(events, [](const CalendarEvent& e) { return e.date.year > kLastCalendarYear; });
  return events;
}

namespace {

// A content line escaped and folded at 75 octets (never inside a UTF-8 character).
std::string Line(const std::string& name, const std::string& value, bool escape) {
  std::string text = name + ":";
  for (const char c : value) {
    if (escape && (c == '\\' || c == ';' || c == ',')) {
      text += '\\';
      text += c;
    } else if (escape && c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  std::string folded;
  size_t start = 0, limit = 75;
  while (text.size() - start > limit) {
    size_t cut = start + limit;
    while (cut > start && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    folded += text.substr(start, cut - start) + "\r\n ";
    start = cut;
    limit = 74;  // the leading space counts
  }
  return folded + text.substr(start) + "\r\n";
}

}  // namespace

std::string CalendarFile(const std::vector<CalendarEvent>& events, const std::string& utc_stamp) {
  std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kudlen//Kudlen calendar//EN\r\n"
      "CALSCALE:GREGORIAN\r\n";
  ics += Line("X-WR-CALNAME", "Kudlen", true);
  for (const CalendarEvent& e : events) {
    ics += "BEGIN:VEVENT\r\n";
    ics += Line("UID", e.uid, false);
    ics += Line("DTSTAMP", utc_stamp, false);
    // An event that ends past the last day a calendar date can name (31 December 9999) is given
    // its length instead of its end.
    if (e.all_day) {
      ics += Line("DTSTART;VALUE=DATE", Compact(e.date), false);
      const Date end = DaysAfter(e.date, 1);
      ics += end.year > kLastCalendarYear ? Line("DURATION", "P1D", false)
                                          : Line("DTEND;VALUE=DATE", Compact(end), false);
    } else {
      ics += Line("DTSTART", Printf("%sT%02d0000", Compact(e.date).c_str(), e.from_hour), false);
      const Date end = e.to_hour == 24 ? DaysAfter(e.date, 1) : e.date;
      ics +=
          end.year > kLastCalendarYear
              ? Line("DURATION", Printf("PT%dH", e.to_hour - e.from_hour), false)
              : Line("DTEND", Printf("%sT%02d0000", Compact(end).c_str(), e.to_hour % 24), false);
    }
    ics += Line("SUMMARY", e.summary, true);
    ics += Line("DESCRIPTION", e.description, true);
    ics += "TRANSP:TRANSPARENT\r\n";
    if (!e.alarm.empty()) {
      ics += "BEGIN:VALARM\r\nACTION:DISPLAY\r\n";
      ics += Line("DESCRIPTION", e.alarm, true);
      ics += "TRIGGER:-PT5H\r\nEND:VALARM\r\n";
    }
    ics += "END:VEVENT\r\n";
  }
  return ics + "END:VCALENDAR\r\n";
}

}  // namespace kudlen::status
