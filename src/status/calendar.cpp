#include "status/calendar.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "care/care_table.h"
#include "status/reminder.h"
#include "status/status_report.h"
#include "status/text_format.h"

namespace kudlen::status {
namespace {

// The last year a calendar date has four digits for.
constexpr int kLastCalendarYear = 9999;

std::string Compact(const Date& d) { return Printf("%04d%02d%02d", d.year, d.month, d.day); }
std::string Iso(const Date& d) { return Printf("%04d-%02d-%02d", d.year, d.month, d.day); }
bool SameDay(const Date& a, const Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The first hour of the day at which the action's hours are not good, for "at other hours".
int OtherHour(CareAction action) {
  // Gives 0 when midnight itself is not a good hour, and stops at 23 even if every hour helps.
  int hour = 0;
  while (hour < 23 && care::RuleOf(action).helps(hour, 0)) ++hour;
  return hour;
}

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

// The alarms of an all-day event: at the evening's reminder hour the day before, and that
// morning.
std::vector<CalendarAlarm> EveningAndMorning(const std::string& evening,
                                             const std::string& morning) {
  return {{kEveningHour - 24, evening}, {kMorningHour, morning}};
}

// One stretch of good hours of one action on one day, and what a use does in it and outside.
struct GoodStretch {
  const ActionStatus* action;
  int from, to;  // whole hours, to inclusive
  UseEffect good, other;
};

// The good hours on day `n` of the calendar of each action still within its daily limit; a
// span over midnight is two stretches, one each side, as the count starts again at midnight.
std::vector<GoodStretch> GoodStretches(const PetStatus& s, int n) {
  std::vector<GoodStretch> out;
  const Date date = DaysAfter(s.today, n);
  const PetRecord& pet = s.start_now.record;
  const int first_hour = n == 0 ? s.now.hour : 0;
  for (const ActionStatus& a : s.actions) {
    const int used = n == 0 ? a.used_today : 0;
    if (a.daily_limit != 0 && used >= a.daily_limit) continue;
    for (const HourSpan& span : a.good_hours) {
      const HourSpan parts[2] = {{span.from, span.from <= span.to ? span.to : 23}, {0, span.to}};
      for (int p = 0; p < (span.from <= span.to ? 1 : 2); ++p) {
        const int from = std::max(parts[p].from, first_hour);
        if (from > parts[p].to) continue;
        const UseEffect good = EffectOfUse(pet, a.action, date, from);
        if (good.death) continue;  // a use that kills is no good hour
        out.push_back(
            {&a, from, parts[p].to, good, EffectOfUse(pet, a.action, date, OtherHour(a.action))});
      }
    }
  }
  return out;
}

// The good-hour events of day `n`: the actions whose stretches are the same, in one event.
void AddGoodHours(const PetStatus& s, int n, bool alarms, std::vector<CalendarEvent>* out) {
  const Date date = DaysAfter(s.today, n);
  std::vector<GoodStretch> stretches = GoodStretches(s, n);
  std::vector<char> taken(stretches.size(), 0);
  for (size_t i = 0; i < stretches.size(); ++i) {
    if (taken[i]) continue;
    std::vector<const GoodStretch*> same;
    for (size_t j = i; j < stretches.size(); ++j) {
      if (taken[j] || stretches[j].from != stretches[i].from || stretches[j].to != stretches[i].to)
        continue;
      taken[j] = 1;
      same.push_back(&stretches[j]);
    }
    std::string names, uid_names;
    for (const GoodStretch* g : same) {
      names += (names.empty() ? "" : ", ") + std::string(g->action->name);
      uid_names += std::string("-") + g->action->name;
    }
    const GoodStretch& first = *same.front();
    CalendarEvent e;
    e.uid = Printf("%sT%02d%s@kudlen", Compact(date).c_str(), first.from, uid_names.c_str());
    e.date = date;
    e.all_day = false;
    e.from_hour = first.from;
    e.to_hour = first.to + 1;
    const bool one_hour = first.from == first.to;
    e.summary = "Kudlen: " + names + (one_hour ? " (good hour)" : " (good hours)");
    e.description = Printf(
        "A good time for Kudlen, %d:00 to %d:59: in it a use helps, within "
        "the day's limit; at other hours it does less good or harm.",
        first.from, first.to);
    for (const GoodStretch* g : same) {
      const ActionStatus& a = *g->action;
      e.description +=
          Printf("\n%s: in these hours %s; at other hours %s.", Capitalized(a.name).c_str(),
                 EffectText(g->good).c_str(), EffectText(g->other).c_str());
      if (a.daily_limit != 0 && n == 0)
        e.description += Printf(" Used %d of %d today.", a.used_today, a.daily_limit);
      else if (a.daily_limit != 0)
        e.description +=
            Printf(" At most %d a day; past that each use costs health.", a.daily_limit);
    }
    if (alarms) e.alarms.push_back({0, "Kudlen: " + names + " now, a good time"});
    out->push_back(std::move(e));
  }
}

CalendarEvent AllDay(const std::string& kind, const Date& date, const std::string& summary,
                     const std::string& description) {
  return {Compact(date) + "-" + kind + "@kudlen", date, true, 0, 0, summary, description, {}};
}

}  // namespace

std::vector<CalendarEvent> CalendarEvents(const PetStatus& s, int days, bool good_hour_alarms) {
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
    AddGoodHours(s, n, good_hour_alarms, &events);
    if (date.month == 12 && date.day == 31) {
      const std::string why = Printf(
          "Today is the last day of %d with Kudlen: the first start in %d finds him dead, however "
          "well looked after.",
          date.year, date.year + 1);
      CalendarEvent e = AllDay("year-end", date, Printf("Kudlen: last day of %d", date.year),
                               why + " The start after that brings a new puppy.");
      e.alarms = EveningAndMorning(
          Printf("Kudlen: tomorrow is the last day of %d with him.", date.year), why);
      events.push_back(std::move(e));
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
    e.summary = Printf("Kudlen: cure (health below %d)", cure.helps_while_health_below);
    e.description =
        Printf("Health %d is below %d: a cure gives %s. From health %d on a cure costs health.",
               s.start_now.record.Health(), cure.helps_while_health_below,
               EffectText(cure.use_now).c_str(), cure.helps_while_health_below);
    if (good_hour_alarms) e.alarms.push_back({0, "Kudlen: cure now"});
    events.push_back(std::move(e));
  }
  if (s.last_free_day) {
    const Date next = DaysAfter(*s.last_free_day, 1);
    std::string then = "the year ends";
    for (const StartForecast& f : s.later)
      if (SameDay(f.date, next))
        then = f.outcome ? std::string("a start finds him dead, of ") + CauseName(*f.outcome)
                         : "a start costs " + EffectText(s.StartCost(f));
    CalendarEvent e =
        AllDay("last-free-day", *s.last_free_day, "Kudlen: last day a start costs nothing",
               "Started today, the game counts no cost for the days away. From " + Iso(next) +
                   " on, " + then + ".");
    e.alarms = EveningAndMorning("Kudlen: tomorrow is the last day a start costs nothing.",
                                 "Kudlen: today is the last day a start costs nothing.");
    events.push_back(std::move(e));
  }
  // Each day a start already costs, today on, up to the one that finds the pet dead.
  std::vector<StartForecast> starts = {s.start_now};
  starts.insert(starts.end(), s.later.begin(), s.later.end());
  for (const StartForecast& f : starts) {
    if (f.outcome || f.days_gained <= 1) continue;
    const std::string cost = EffectText(s.StartCost(f));
    CalendarEvent e = AllDay("costly", f.date, "Kudlen: a start today has a cost",
                             Printf("A start today counts %d days away, and the game punishes an "
                                    "absence of more than a day: it costs %s.",
                                    f.days_gained, cost.c_str()));
    e.alarms = EveningAndMorning("Kudlen: from tomorrow a start costs " + cost + ".",
                                 "Kudlen: a start today costs " + cost + ".");
    events.push_back(std::move(e));
  }
  if (const StartForecast* death = s.DeathStart()) {
    const std::string cause = CauseName(*death->outcome);
    CalendarEvent e =
        AllDay("death-day", death->date, "Kudlen: a start today finds him dead",
               "Unless the game is started before this day, a start today finds the pet dead, of " +
                   cause + "; the start after brings a new puppy.");
    // The new year's death is told on 31 December.
    if (*death->outcome != CauseNewYear)
      e.alarms = EveningAndMorning(
          "Start Kudlen today: tomorrow a start finds him dead, of " + cause + ".",
          "A start today finds Kudlen dead, of " + cause + ".");
    events.push_back(std::move(e));
  }
  // A day past the clock's last year is never reached: a calendar date cannot name it.
  std::erase_if(events, [](const CalendarEvent& e) { return e.date.year > kLastCalendarYear; });
  return events;
}

namespace {

// A content line escaped and folded at 75 octets (never inside a UTF-8 character).
std::string Line(const std::string& name, const std::string& value, bool escape) {
  // The property name and colon count towards the first line's 75 octets, so they are joined to
  // the value before folding.
  std::string text = name + ":";
  for (const char c : value) {
    // Backslash, semicolon and comma have a meaning of their own in iCalendar text. UIDs, dates
    // and stamps are passed with `escape` off.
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
    // If the octet at the cut continues a UTF-8 character, the cut moves back to that character's
    // first octet: a two-octet character at 74 and 75 goes whole to the next line.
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
    for (const CalendarAlarm& alarm : e.alarms) {
      ics += "BEGIN:VALARM\r\nACTION:DISPLAY\r\n";
      ics += Line("DESCRIPTION", alarm.text, true);
      const int hours = alarm.hours_from_start;
      ics += hours == 0 ? "TRIGGER:PT0S\r\n"
                        : Printf("TRIGGER:%sPT%dH\r\n", hours < 0 ? "-" : "", std::abs(hours));
      ics += "END:VALARM\r\n";
    }
    ics += "END:VEVENT\r\n";
  }
  return ics + "END:VCALENDAR\r\n";
}

}  // namespace kudlen::status
