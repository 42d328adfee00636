/*
 * Boils a PetStatus down to one notification, or to none. ReminderOf first settles the cases where
 * a start now finds no living pet, then gathers facts in order of urgency: those from Dangers, the
 * actions in a good hour, and the notice about tomorrow. The order matters, because the summary
 * comes from the first fact unless good hours lead the list, and then it is joined from the action
 * names. Each fact adds a line to the body, and a deadly one makes the whole reminder critical.
 */
#include "status/reminder.h"

#include <cctype>
#include <vector>

#include "status/status_report.h"
#include "status/text_format.h"

namespace kudlen::status {
namespace {

bool SameDay(const Date& a, const Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The last hour of the good span that holds `hour`.
int SpanEnd(const ActionStatus& a, int hour) {
  for (const HourSpan& span : a.good_hours) {
    // A span whose start is after its end runs over midnight: for 22..5, hour 23 passes the first
    // test and hour 3 the second, and both end at 5.
    const bool inside = span.from <= span.to ? hour >= span.from && hour <= span.to
                                             : hour >= span.from || hour <= span.to;
    if (inside) return span.to;
  }
  return hour;
}

// One fact of the notification: its line of the body, the summary it gives when it comes first,
// and whether it is a death.
struct Fact {
  std::string summary, line;
  bool deadly = false;
};

// The dangers, most urgent first.
std::vector<Fact> Dangers(const PetStatus& s) {
  std::vector<Fact> facts;
  const StartForecast* death = s.DeathStart();
  const Date tomorrow = DaysAfter(s.today, 1);
  // A new year death is left to the 31 December fact below, so that it is not told twice.
  if (death && !SameDay(death->date, s.today) && SameDay(death->date, tomorrow) &&
      *death->outcome != CauseNewYear) {
    facts.push_back({"Kudlen: start him today",
                     std::string("Start Kudlen today: tomorrow a start finds him dead, of ") +
                         CauseName(*death->outcome) + ".",
                     true});
  }
  if (s.today.month == 12 && s.today.day == 31) {
    facts.push_back({Printf("Kudlen: the last day of %d with him", s.today.year),
                     Printf("Today is the last day of %d with Kudlen: the first start in %d finds "
                            "him dead, however well looked after.",
                            s.today.year, s.today.year + 1),
                     true});
  }
  // This counts days by the game's reckoning, not the calendar: from 30 September to 1 October it
  // counts 2, which already costs.
  if (s.start_now.days_gained > 1) {
    std::string line = "A start now costs " + EffectText(s.StartCost(s.start_now));
    // A start tomorrow that finds him dead has no cost to compare.
    if (!s.later.empty() && !s.later.front().outcome)
      line += "; tomorrow it costs " + EffectText(s.StartCost(s.later.front()));
    facts.push_back({"Kudlen: a start now costs", line + "."});
  }
  if (s.last_free_day && SameDay(*s.last_free_day, s.today))
    facts.push_back(
        {"Kudlen: start him today for free", "Today is the last day a start costs nothing."});
  // The array is in the order of the enum, whose values start at 1.
  const ActionStatus& cure = s.actions[int(CareAction::kCure) - 1];
  const int health = s.start_now.record.Health();
  // The health is the one left after a start now, not the saved one, and a cure that would kill is
  // not suggested.
  if (health < cure.helps_while_health_below && !cure.use_now.death)
    facts.push_back({"Kudlen: cure now",
                     Printf("Health %d is below %d: a cure now gives %s.", health,
                            cure.helps_while_health_below, EffectText(cure.use_now).c_str())});
  return facts;
}

}  // namespace

std::optional<Reminder> ReminderOf(const PetStatus& s) {
  // Must come before the StartsDead test, which is also true here and would drop the news of the
  // death.
  if (s.saved && s.start_now.outcome && s.dead_since_today) {
    const char* cause = CauseName(*s.start_now.outcome);
    return Reminder{"Kudlen: a start today finds him dead",
                    std::string("A start today finds Kudlen dead, of ") + cause +
                        "; the start after brings a new puppy.",
                    Urgency::kCritical};
  }
  if (s.StartsDead()) return std::nullopt;
  std::vector<Fact> facts = Dangers(s);
  // Taken before the good hours join the list, since their facts carry no summary.
  const bool dangers = !facts.empty();
  std::vector<std::string> names;
  for (const ActionStatus& a : s.actions) {
    if (!a.next || !a.next->now || a.use_now.death) continue;
    std::string line = a.name;
    line[0] = char(std::toupper(line[0]));
    line += Printf(" now: a good hour until %d:59", SpanEnd(a, s.now.hour));
    if (a.daily_limit != 0) line += Printf(", %d of %d used today", a.used_today, a.daily_limit);
    names.push_back(a.name);
    facts.push_back({"", line});
  }
  if (s.last_free_day && SameDay(*s.last_free_day, DaysAfter(s.today, 1)))
    facts.push_back({"Kudlen: tomorrow is the last day a start costs nothing",
                     "Tomorrow is the last day a start costs nothing."});
  if (facts.empty()) return std::nullopt;
  Reminder r;
  if (dangers || names.empty()) {
    r.summary = facts.front().summary;
  } else {
    r.summary = "Kudlen: ";
    // Three names are joined as "a, b and c": a comma before the second, "and" before the last.
    for (size_t i = 0; i < names.size(); ++i)
      r.summary += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    r.summary += " now";
  }
  for (const Fact& f : facts) {
    r.body += (r.body.empty() ? "" : "\n") + f.line;
    if (f.deadly) r.urgency = Urgency::kCritical;
  }
  return r;
}

}  // namespace kudlen::status
