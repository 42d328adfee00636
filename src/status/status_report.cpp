#include "status/status_report.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "care/care_rules.h"
#include "care/care_table.h"
#include "files/word_files.h"
#include "pet/absence_reckoning.h"
#include "pet/save_check.h"
#include "pet/save_file.h"

namespace kudlen::status {
namespace {

constexpr std::array<const char*, kCareActionCount> kActionNames = {"feed",  "cure",  "play",
                                                                    "sleep", "clean", "wash"};
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string Printf(const char* format, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string DateText(const Date& d) {
  return Printf("%s %04d-%02d-%02d", kWeekdays[d.weekday % 7], d.year, d.month, d.day);
}

std::string CauseText(DeathCause cause) {
  switch (cause) {
    case CauseIllness:
      return "illness";
    case CauseNewYear:
      return "a new year";
    default:
      return "hunger";
  }
}

std::string Signed(int n) { return n > 0 ? "+" + std::to_string(n) : std::to_string(n); }

// "love +5, health +3, weight +1": what changed from `before` to `after`.
std::string Changes(const PetRecord& before, const PetRecord& after) {
  std::string text;
  const auto add = [&](const char* name, int from, int to) {
    if (from == to) return;
    text += (text.empty() ? "" : ", ") + std::string(name) + " " + Signed(to - from);
  };
  add("love", before.Love(), after.Love());
  add("health", before.Health(), after.Health());
  add("weight", before.Weight(), after.Weight());
  return text.empty() ? "no change" : text;
}

// The good hours of an action, as clock times: "8:00-8:59, 11:00-11:59"; a span over midnight is
// one span: "22:00-5:59".
std::string GoodHours(const care::CareRule& rule) {
  const auto good = [&](int h) { return rule.helps((h + 24) % 24, 0); };
  std::string text;
  for (int h = 0; h < 24; ++h) {
    if (!good(h) || good(h - 1)) continue;  // not the first hour of a span
    int end = h;
    while (end < h + 23 && good(end + 1)) ++end;
    text += (text.empty() ? "" : ", ") + Printf("%d:00-%d:59", h, end % 24);
  }
  return text;
}

// When Cure helps: "while health is below 15", from the rule itself.
std::string CureHelps(const care::CareRule& rule) {
  int below = 0;
  while (below < 100 && rule.helps(0, below)) ++below;
  return "while health is below " + std::to_string(below);
}

// The next whole hour from `now` at which the action helps: "now", "at 11:00" or "at 8:00
// tomorrow".
std::string NextGoodHour(const care::CareRule& rule, int hour) {
  if (rule.helps(hour, 0)) return "now";
  for (int step = 1; step < 24; ++step) {
    const int h = (hour + step) % 24;
    if (rule.helps(h, 0)) return Printf("at %d:00%s", h, hour + step >= 24 ? " tomorrow" : "");
  }
  return "never";
}

// The uses of the action counted on `d`: its log's count when the log is dated `d`.
int UsesOn(const PetRecord& r, CareAction a, const Date& d) {
  const bool dated = r.Slot(PetRecord::LogSlot(a, 0)) == d.year &&
                     r.Slot(PetRecord::LogSlot(a, 1)) == d.month &&
                     r.Slot(PetRecord::LogSlot(a, 2)) == d.day;
  return dated ? r.Slot(PetRecord::LogSlot(a, 3)) : 0;
}

}  // namespace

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
    StartForecast f{DaysAfter(today, n), saved, std::nullopt, 0};
    f.outcome = ReckonAbsence(f.record, f.date);
    f.days_gained = Low16(long(f.record.Age()) - saved.Age());
    starts.push_back(f);
    if (f.outcome) break;
  }
  return starts;
}

std::optional<PetRecord> ReadSavedPet(const std::string& game_folder, std::string* why_none) {
  const std::string folder = game_folder.empty() ? "." : game_folder;
  const SavedBytes saved = ReadSaveFile(folder);
  const BoundedRead& read = saved.read;
  if (!read.found && (read.error == ENOENT || read.error == ENOTDIR)) {
    *why_none = "No pet: there is no save file " + std::string(kSaveFileName) + " in " + folder +
                ", so the next start greets a new one.";
    return std::nullopt;
  }
  if (!read.found && read.error == 0) {
    *why_none = "No pet: " + saved.path +
                " is not a file (a folder, a FIFO or a device), and the game takes it for no save.";
    return std::nullopt;
  }
  if (!read.found) {
    *why_none = "The save file " + saved.path + " cannot be read: " + read.Why() + ".";
    return std::nullopt;
  }
  if (std::string fault = SaveFileFault(read.bytes, SaveCheck::kAsLoaded); !fault.empty()) {
    *why_none = "The save file " + saved.path + " holds no pet the game loads: " + fault + ".";
    return std::nullopt;
  }
  return PetRecordFromBytes(std::span<const uint8_t>(read.bytes).first<kSaveFileBytes>());
}

std::string StatusReport(const std::optional<PetRecord>& saved, const std::string& why_none,
                         const Date& today, const ClockTime& now) {
  std::ostringstream out;
  out << "Kudlen on " << DateText(DaysAfter(today, 0))
      << Printf(" at %d:%02d", now.hour, now.minute) << "\n";
  if (!saved) {
    out << why_none << "\n";
    return out.str();
  }
  PetRecord pet = *saved;
  out << Printf(
      "Saved: love %d %%, health %d %%, weight %d kg, age %d day(s); last reckoned on "
      "%04d-%02d-%02d.\n",
      pet.Love(), pet.Health(), pet.Weight(), pet.Age(), pet.ReckonYear(), pet.ReckonMonth(),
      pet.ReckonDay());

  const std::vector<StartForecast> starts = ForecastStarts(pet, today);
  const StartForecast& now_start = starts.front();
  if (now_start.outcome) {
    out << "A start now finds the pet dead, of " << CauseText(*now_start.outcome) << ".\n";
    return out.str();
  }
  PetRecord started = now_start.record;
  out << Printf("A start now: age %d, love %d %%, health %d %%, weight %d kg.\n", started.Age(),
                started.Love(), started.Health(), started.Weight());

  out << "\naction  used today  daily limit  next good hour   a use now                         "
         "good hours\n";
  for (const care::CareRule& rule : care::kCareRules) {
    const CareAction a = rule.action;
    const int used = UsesOn(started, a, today);
    const std::string limit =
        rule.daily_limit == care::kNoDailyLimit ? "none" : std::to_string(rule.daily_limit);
    const bool hours = a != CareAction::kCure;
    PetRecord after = started;
    const LifeOutcome death = ApplyCareRule(after, a, today, now.hour);
    const std::string effect = death ? "dies of " + CauseText(*death) : Changes(started, after);
    out << Printf("%-6s  %10d  %11s  %-15s  %-32s  %s\n", kActionNames[int(a) - 1], used,
                  limit.c_str(), hours ? NextGoodHour(rule, now.hour).c_str() : "-", effect.c_str(),
                  (hours ? GoodHours(rule) : CureHelps(rule)).c_str());
  }

  out << "\nIf the game is next started on\n";
  constexpr size_t kDaysShown = 10;  // and the last, when it is later
  for (size_t n = 1; n < starts.size(); ++n) {
    if (n > kDaysShown && n + 1 < starts.size()) {
      if (n == kDaysShown + 1) out << "  ...\n";
      continue;
    }
    const StartForecast& f = starts[n];
    PetRecord r = f.record;
    out << "  " << DateText(f.date) << ": ";
    if (f.outcome && *f.outcome == CauseNewYear) {
      out << "the pet dies: the first start in a new year kills it\n";
    } else if (f.outcome) {
      out << Printf("%d day(s) counted; the pet dies of %s\n", f.days_gained,
                    CauseText(*f.outcome).c_str());
    } else {
      out << Printf("%d day(s) counted; age %d, love %d %%, health %d %%, weight %d kg\n",
                    f.days_gained, r.Age(), r.Love(), r.Health(), r.Weight());
    }
  }
  const StartForecast& last = starts.back();
  if (last.outcome) {
    out << "If nobody comes, a start on " << DateText(last.date) << " finds the pet dead, of "
        << CauseText(*last.outcome) << ".\n";
  }
  // The year ends the pet whatever the days: the first start in the next year.
  if (!last.outcome || *last.outcome != CauseNewYear) {
    out << "The first start in " << today.year + 1
        << " or later kills the pet, however recently it was looked after.\n";
  }
  return out.str();
}

}  // namespace kudlen::status
