// kudlen --status: its forecasts are the game's own reckoning, for a table of saved dates.
#include "status/status_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pet/absence_reckoning.h"
#include "status/calendar.h"
#include "status/pet_status.h"

namespace kudlen::status {
namespace {

struct Pet {
  int age, health, weight, love;
};

PetRecord Saved(Date reckoned, Pet pet) {
  PetRecord r;
  for (CareAction a : {CareAction::kFeed, CareAction::kCure, CareAction::kPlay, CareAction::kSleep,
                       CareAction::kClean, CareAction::kWash}) {
    r.LogYear(a) = int16_t(reckoned.year);
    r.LogMonth(a) = int16_t(reckoned.month);
    r.LogDay(a) = int16_t(reckoned.day);
  }
  r.Age() = int16_t(pet.age);
  r.Health() = int16_t(pet.health);
  r.Weight() = int16_t(pet.weight);
  r.Love() = int16_t(pet.love);
  r.ReckonYear() = int16_t(reckoned.year);
  r.ReckonMonth() = int16_t(reckoned.month);
  r.ReckonDay() = int16_t(reckoned.day);
  return r;
}

std::string Show(const Date& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

constexpr Pet kHealthy{5, 80, 30, 60};
constexpr Pet kWeak{5, 20, 30, 60};

TEST(StatusReport, ForecastsAreTheReckoningOfEachDayUpToTheFirstDeath) {
  struct Case {
    const char* name;
    Date reckoned, today;
    Pet pet;
    Date dies_on;
    DeathCause cause;
  };
  const Case cases[] = {
      {"looked after today: eight days away starve it",
       {2026, 3, 10},
       {2026, 3, 10},
       kHealthy,
       {2026, 3, 18},
       CauseHunger},
      {"a weak pet: four days away make it ill",
       {2026, 3, 10},
       {2026, 3, 10},
       kWeak,
       {2026, 3, 14},
       CauseIllness},
      {"away since yesterday", {2026, 3, 9}, {2026, 3, 10}, kHealthy, {2026, 3, 17}, CauseHunger},
      {"the year ends first", {2026, 12, 28}, {2026, 12, 28}, kHealthy, {2027, 1, 1}, CauseNewYear},
      {"31 December: the next day is a new year",
       {2026, 12, 31},
       {2026, 12, 31},
       kHealthy,
       {2027, 1, 1},
       CauseNewYear},
      // The game's August has 30 days: 1 September counts none, 9 September eight.
      {"over the end of August", {2026, 8, 31}, {2026, 8, 31}, kHealthy, {2026, 9, 9}, CauseHunger},
      // Its September 31: 1 October counts two days already.
      {"over the end of September",
       {2026, 9, 30},
       {2026, 9, 30},
       kHealthy,
       {2026, 10, 7},
       CauseHunger},
      {"February of a leap year",
       {2028, 2, 27},
       {2028, 2, 27},
       kHealthy,
       {2028, 3, 6},
       CauseHunger},
      {"the clock set back: days count from the saved date",
       {2026, 3, 20},
       {2026, 3, 15},
       kHealthy,
       {2026, 3, 28},
       CauseHunger},
      {"saved last year: a start today kills it",
       {2025, 12, 30},
       {2026, 1, 2},
       kHealthy,
       {2026, 1, 2},
       CauseNewYear},
      {"the clock set back a month",
       {2026, 3, 31},
       {2026, 3, 1},
       kHealthy,
       {2026, 4, 8},
       CauseHunger},
      {"already too weak to start",
       {2026, 3, 10},
       {2026, 3, 12},
       {5, 10, 30, 60},
       {2026, 3, 12},
       CauseIllness},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PetRecord saved = Saved(c.reckoned, c.pet);
    const std::vector<StartForecast> starts = ForecastStarts(saved, c.today);
    ASSERT_FALSE(starts.empty());
    // Each day's forecast is what the game's reckoning makes of the saved record on that date.
    for (size_t n = 0; n < starts.size(); ++n) {
      const StartForecast& f = starts[n];
      EXPECT_EQ(Show(f.date), Show(DaysAfter(c.today, int(n))));
      PetRecord copy = saved;
      EXPECT_EQ(ReckonAbsence(copy, f.date), f.outcome) << Show(f.date);
      EXPECT_EQ(copy, f.record) << Show(f.date);
      if (n + 1 < starts.size()) {
        EXPECT_FALSE(f.outcome) << "a death before the last forecast";
      }
    }
    EXPECT_EQ(Show(starts.back().date), Show(c.dies_on));
    EXPECT_EQ(starts.back().outcome, c.cause);
  }
}

TEST(StatusReport, TellsTodaysUsesTheDeathDayAndTheNewYear) {
  PetRecord saved = Saved({2026, 3, 10}, kHealthy);
  saved.LogCount(CareAction::kFeed) = 3;
  saved.LogCount(CareAction::kWash) = 1;
  saved.LogDay(CareAction::kPlay) = 9;  // played yesterday: none today
  saved.LogCount(CareAction::kPlay) = 7;
  const std::string report = StatusReport(saved, {2026, 3, 10, 2}, {16, 30, 0, 0});
  const auto line_of = [&](const std::string& start) {
    const size_t at = report.find("\n" + start);
    return at == std::string::npos ? "" : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
  };
  EXPECT_NE(line_of("feed").find(" 3            4  at 19:00"), std::string::npos) << report;
  EXPECT_NE(line_of("play").find(" 0           10  now"), std::string::npos) << report;
  // A second wash today goes over its limit of one.
  EXPECT_NE(line_of("wash").find("love -2, health -1"), std::string::npos) << report;
  EXPECT_NE(line_of("sleep").find("22:00-5:59"), std::string::npos) << report;
  EXPECT_NE(report.find("a start on Wed 2026-03-18 finds the pet dead, of hunger"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("The first start in 2027"), std::string::npos) << report;
}

// The calendar's dates have four-digit years to the clock's last day: an event that would end in
// the year 10000 is given its length instead.
TEST(StatusReport, TheCalendarOfTheLastDaysHasOnlyFourDigitYears) {
  for (const Date today : {Date{2026, 12, 31, 4}, Date{9999, 12, 30, 4}, Date{9999, 12, 31, 5}}) {
    SCOPED_TRACE(Show(today));
    const PetStatus status = MakePetStatus(Saved(today, kHealthy), today, {5, 0, 0, 0});
    const std::string ics = CalendarFile(CalendarEvents(status, 3), "20261231T050000Z");
    std::istringstream lines(ics);
    int dated = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("DTSTART", 0) != 0 && line.rfind("DTEND", 0) != 0) continue;
      ++dated;
      const std::string value = line.substr(line.find(':') + 1);
      EXPECT_TRUE(value.size() == 9 || value.size() == 16) << line;  // with the CR
      EXPECT_EQ(value.find_first_not_of("0123456789T\r"), std::string::npos) << line;
    }
    EXPECT_GT(dated, 0) << ics;
    EXPECT_EQ(ics.find("DURATION") != std::string::npos, today.year == 9999) << ics;
  }
}

TEST(StatusReport, ALongWayToTheDeathDayIsCutShort) {
  // The clock set back by a month: the days count from the saved date, and the 38 days to come
  // are shown as the first ten and the last.
  const std::string report =
      StatusReport(Saved({2026, 3, 31}, kHealthy), {2026, 3, 1, 0}, {12, 0, 0, 0});
  EXPECT_NE(report.find("Wed 2026-03-11: "), std::string::npos) << report;
  EXPECT_EQ(report.find("Thu 2026-03-12: "), std::string::npos) << report;
  EXPECT_NE(report.find("  ...\n  Wed 2026-04-08: 8 day(s) counted; the pet dies of hunger"),
            std::string::npos)
      << report;
}

TEST(StatusReport, NoPetSaysWhy) {
  const std::string report = StatusReport(Failure{"No pet here."}, {2026, 3, 10, 2}, {});
  EXPECT_NE(report.find("No pet here."), std::string::npos) << report;
  EXPECT_EQ(report.find("action"), std::string::npos) << report;
}

// The next good hour is the next in which a use still helps: in the action's hours and within its
// daily limit, today's uses counted; tomorrow the count starts again.
TEST(StatusReport, TheNextGoodHourIsOneInWhichAUseStillHelps) {
  struct Case {
    CareAction action;
    int hour, used;
    int days_ahead, next_hour;  // days_ahead -1: none
  };
  const Case cases[] = {
      {CareAction::kWash, 10, 0, 0, 10},   // now
      {CareAction::kWash, 10, 1, 1, 9},    // today's one wash used up: not "now"
      {CareAction::kWash, 7, 0, 0, 9},     // before its hours
      {CareAction::kFeed, 9, 3, 0, 11},    // one feeding left today
      {CareAction::kFeed, 8, 4, 1, 8},     // all four used
      {CareAction::kFeed, 20, 0, 1, 8},    // after the last feed hour
      {CareAction::kSleep, 23, 1, 0, 23},  // one sleep left
      {CareAction::kSleep, 23, 2, 1, 0},   // both used: after midnight the count starts again
      {CareAction::kSleep, 21, 0, 0, 22},  // 21:00 is no sleep hour
      {CareAction::kPlay, 12, 10, 1, 6},   // past its limit
      {CareAction::kClean, 21, 0, 1, 6},   // 21:00 ends the day's hours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ActionName(c.action)) + " at " + std::to_string(c.hour) + " after " +
                 std::to_string(c.used));
    PetRecord saved = Saved({2026, 3, 10}, kHealthy);
    saved.LogCount(c.action) = int16_t(c.used);
    const PetStatus s = MakePetStatus(saved, {2026, 3, 10, 2}, {c.hour, 30, 0, 0});
    const ActionStatus& a = s.actions[int(c.action) - 1];
    EXPECT_EQ(a.used_today, c.used);
    ASSERT_TRUE(a.next);
    EXPECT_EQ(a.next->days_ahead, c.days_ahead);
    EXPECT_EQ(a.next->hour, c.next_hour);
    EXPECT_EQ(a.next->now, c.days_ahead == 0 && c.next_hour == c.hour);
    // What a use then does is the care rule on that day at that hour.
    EXPECT_EQ(a.use_next, EffectOfUse(s.start_now.record, c.action,
                                      DaysAfter(s.today, c.days_ahead), c.next_hour));
    EXPECT_FALSE(a.use_next.death);
  }
  // Cure has no hours.
  const PetStatus s = MakePetStatus(Saved({2026, 3, 10}, kHealthy), {2026, 3, 10, 2}, {});
  EXPECT_FALSE(s.actions[int(CareAction::kCure) - 1].next);
  EXPECT_EQ(s.actions[int(CareAction::kCure) - 1].helps_while_health_below, 15);
}

// Every row of the action table starts its columns where the heading does, whatever the cells
// hold: "at 9:00 tomorrow", a death, the longest effect.
TEST(StatusReport, TheActionTableKeepsItsColumns) {
  PetRecord saved = Saved({2026, 3, 10}, {5, 80, 5, 60});  // a cure now starves it
  saved.LogCount(CareAction::kWash) = 1;
  saved.LogCount(CareAction::kPlay) = 12;
  const std::string report = StatusReport(saved, {2026, 3, 10, 2}, {10, 0, 0, 0});
  std::vector<std::string> table;
  std::istringstream in(report.substr(report.find("\naction") + 1));
  for (std::string line; std::getline(in, line) && !line.empty();) table.push_back(line);
  ASSERT_EQ(table.size(), 7u) << report;
  EXPECT_NE(report.find("at 9:00 tomorrow"), std::string::npos) << report;
  EXPECT_NE(report.find("dies of hunger"), std::string::npos) << report;
  // A column starts where its heading does: after at least two spaces, with a character there.
  for (const char* heading : {"next good hour", "a use now", "good hours"}) {
    const size_t at = table[0].find(heading);
    for (size_t row = 1; row < table.size(); ++row) {
      SCOPED_TRACE(table[row]);
      ASSERT_GT(table[row].size(), at);
      EXPECT_EQ(table[row].substr(at - 2, 2), "  ") << heading;
      EXPECT_NE(table[row][at], ' ') << heading;
    }
  }
}

}  // namespace
}  // namespace kudlen::status
