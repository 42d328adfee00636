/*
 * Turns a PetStatus into a summary and a body, or into nothing when no line applies. Actions that
 * help at the present hour give a line each, and a last free day of today or tomorrow gives one
 * more. That line must come last, because the capitalising step touches the last line alone.
 */
#include "status/reminder.h"

#include <cctype>
#include <vector>

#include "status/text_format.h"

namespace kudlen::status {
namespace {

bool SameDay(const Date& a, const Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The last hour of the good span that holds `hour`.
int SpanEnd(const ActionStatus& a, int hour) {
  for (const HourSpan& span : a.good_hours) {
    // A span over midnight has from > to: for 22 to 5, hour 23 passes the first test and hour 3
    // the second.
    const bool inside = span.from <= span.to ? hour >= span.from && hour <= span.to
                                             : hour >= span.from || hour <= span.to;
    if (inside) return span.to;
  }
  return hour;
}

}  // namespace

std::optional<Reminder> ReminderOf(const PetStatus& s) {
  if (s.StartsDead()) return std::nullopt;
  std::vector<std::string> names, lines;
  for (const ActionStatus& a : s.actions) {
    // An action whose use now would kill the pet is left out even in a good hour.
    if (!a.next || !a.next->now || a.use_now.death) continue;
    std::string line = a.name;
    line[0] = char(line[0] - 'a' + 'A');
    line += Printf(" now: a good hour until %d:59", SpanEnd(a, s.now.hour));
    if (a.daily_limit != 0) line += Printf(", %d of %d used today", a.used_today, a.daily_limit);
    names.push_back(a.name);
    lines.push_back(line);
  }
  std::string free_day;  // "today", "tomorrow"
  if (s.last_free_day && SameDay(*s.last_free_day, s.today)) free_day = "today";
  if (s.last_free_day && SameDay(*s.last_free_day, DaysAfter(s.today, 1))) free_day = "tomorrow";
  if (!free_day.empty()) lines.push_back(free_day + " is the last day a start costs nothing.");
  if (lines.empty()) return std::nullopt;
  lines.back()[0] = char(std::toupper(lines.back()[0]));
  Reminder r;
  // Without names, free_day must be set, since at least one line exists here.
  if (names.empty()) {
    r.summary = "Kudlen: " + free_day + " is the last day a start costs nothing";
  } else {
    r.summary = "Kudlen: ";
    for (size_t i = 0; i < names.size(); ++i)
      r.summary += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    r.summary += " now";
  }
  for (const std::string& line : lines) r.body += (r.body.empty() ? "" : "\n") + line;
  return r;
}

}  // namespace kudlen::status
