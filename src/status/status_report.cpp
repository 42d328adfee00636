/*
 * Lays out a PetStatus as text for a terminal: the saved record, a start now, the table of
 * actions, the days ahead and how the pet's life would end. StatusText stops early when there is
 * no pet or a start now finds it dead, since the later parts describe a living one. The small text
 * functions give the wording of dates, spans and effects, which the JSON and the reminder partly
 * share, so a change to them shows there too.
 */
#include "status/status_report.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "status/text_escape.h"
#include "status/text_format.h"

namespace kudlen::status {
namespace {

// Starts with Sunday, to match weekday 0 of a Date.
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A negative number brings its own sign, and 0 stays bare.
std::string Signed(int n) { return n > 0 ? "+" + std::to_string(n) : std::to_string(n); }

// The table of the actions: columns as wide as their widest cell, numbers to the right.
std::string ActionTable(const PetStatus& s) {
  using Row = std::array<std::string, 6>;
  // The headings are a row like the others, so they count towards the column widths.
  std::vector<Row> rows = {
      {"action", "used today", "daily limit", "next good hour", "a use now", "good hours"}};
  for (const ActionStatus& a : s.actions) {
    // Cure has no good hours; its last column tells the health under which it helps instead.
    const bool hours = a.action != CareAction::kCure;
    rows.push_back({a.name, std::to_string(a.used_today),
                    a.daily_limit == 0 ? "none" : std::to_string(a.daily_limit),
                    hours ? NextGoodHourText(a.next) : "-", EffectText(a.use_now),
                    hours ? SpansText(a.good_hours)
                          : "while health is below " + std::to_string(a.helps_while_health_below)});
  }
  std::array<size_t, 6> width{};
  for (const Row& row : rows)
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  constexpr std::array<bool, 6> kRight = {false, true, true, false, false, false};
  std::string text;
  for (const Row& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      // Cannot go below zero, because the width is the largest size over these same rows.
      const std::string pad(width[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      // The last column gets no padding, which keeps spaces off the line ends.
      line += kRight[c] ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : "");
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace

std::string DateText(const Date& d) {
  return Printf("%s %04d-%02d-%02d", kWeekdays[d.weekday % 7], d.year, d.month, d.day);
}

// A span over midnight keeps its order: 22..5 reads "22:00-5:59". No spans give an empty text.
std::string SpansText(const std::vector<HourSpan>& spans) {
  std::string text;
  for (const HourSpan& span : spans)
    text += (text.empty() ? "" : ", ") + Printf("%d:00-%d:59", span.from, span.to);
  return text;
}

std::string NextGoodHourText(const std::optional<NextGoodHour>& next) {
  // The search covers the rest of today and tomorrow, so an empty result rules out no more than
  // these.
  if (!next) return "not before the day after tomorrow";
  if (next->now) return "now";
  return Printf("at %d:00%s", next->hour, next->days_ahead > 0 ? " tomorrow" : "");
}

std::string EffectText(const UseEffect& e) {
  // A death replaces the list of changes, which would mean nothing beside it.
  if (e.death) return std::string("dies of ") + CauseName(*e.death);
  std::string text;
  const auto add = [&](const char* name, int change) {
    // Numbers that stay the same are left out; if all three do, the text is "no change".
    if (change != 0) text += (text.empty() ? "" : ", ") + std::string(name) + " " + Signed(change);
  };
  add("love", e.love);
  add("health", e.health);
  add("weight", e.weight);
  return text.empty() ? "no change" : text;
}

std::string StatusText(const PetStatus& s) {
  std::ostringstream out;
  out << "Kudlen on " << DateText(s.today) << Printf(" at %d:%02d", s.now.hour, s.now.minute)
      << "\n";
  if (!s.saved) {
    // The reason can hold text from outside, such as a folder's name, so control characters are
    // made visible first.
    out << Printable(s.why_none) << "\n";
    return out.str();
  }
  // A copy, because the getters of the reckoning date need a record that is not const.
  PetRecord pet = *s.saved;
  out << Printf(
      "Saved: love %d %%, health %d %%, weight %d kg, age %d day(s); last reckoned on "
      "%04d-%02d-%02d.\n",
      pet.Love(), pet.Health(), pet.Weight(), pet.Age(), pet.ReckonYear(), pet.ReckonMonth(),
      pet.ReckonDay());
  if (s.start_now.outcome) {
    out << "A start now finds the pet dead, of " << CauseName(*s.start_now.outcome) << ".\n";
    return out.str();
  }
  PetRecord started = s.start_now.record;
  out << Printf("A start now: age %d, love %d %%, health %d %%, weight %d kg.\n", started.Age(),
                started.Love(), started.Health(), started.Weight());
  out << "\n" << ActionTable(s);

  out << "\nIf the game is next started on\n";
  constexpr size_t kDaysShown = 10;  // and the last, when it is later
  for (size_t n = 0; n < s.later.size(); ++n) {
    // With 15 days the first ten are shown, then one "..." and the 15th. With 11 there is no gap,
    // as the 11th is itself the last.
    if (n >= kDaysShown && n + 1 < s.later.size()) {
      if (n == kDaysShown) out << "  ...\n";
      continue;
    }
    const StartForecast& f = s.later[n];
    PetRecord r = f.record;
    out << "  " << DateText(f.date) << ": ";
    // No count of days here: the change of year kills by itself.
    if (f.outcome && *f.outcome == CauseNewYear) {
      out << "the pet dies: the first start in a new year kills it\n";
    } else if (f.outcome) {
      out << Printf("%d day(s) counted; the pet dies of %s\n", f.days_gained,
                    CauseName(*f.outcome));
    } else {
      out << Printf("%d day(s) counted; age %d, love %d %%, health %d %%, weight %d kg\n",
                    f.days_gained, r.Age(), r.Love(), r.Health(), r.Weight());
    }
  }
  const StartForecast& last = s.later.empty() ? s.start_now : s.later.back();
  if (last.outcome) {
    out << "If nobody comes, a start on " << DateText(last.date) << " finds the pet dead, of "
        << CauseName(*last.outcome) << ".\n";
  }
  // The year ends the pet whatever the days: the first start in the next year.
  if (!last.outcome || *last.outcome != CauseNewYear) {
    // Left out when the forecast already ends in a new year death, which has just been told.
    out << "The first start in " << s.today.year + 1
        << " or later kills the pet, however recently it was looked after.\n";
  }
  return out.str();
}

std::string StatusReport(const Result<PetRecord>& saved, const Date& today, const ClockTime& now) {
  return StatusText(MakePetStatus(saved, today, now));
}

}  // namespace kudlen::status
