// kudlen --status: its forecasts are the game's own reckoning, for a table of saved dates.
#include "status/status_report.h"

#include <gtest/gtest.h>

#include <string>

#include "pet/absence_reckoning.h"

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
  const std::string report = StatusReport(saved, "", {2026, 3, 10, 2}, {16, 30, 0, 0});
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

TEST(StatusReport, ALongWayToTheDeathDayIsCutShort) {
  // The clock set back by a month: the days count from the saved date, and the 38 days to come
  // are shown as the first ten and the last.
  const std::string report =
      StatusReport(Saved({2026, 3, 31}, kHealthy), "", {2026, 3, 1, 0}, {12, 0, 0, 0});
  EXPECT_NE(report.find("Wed 2026-03-11: "), std::string::npos) << report;
  EXPECT_EQ(report.find("Thu 2026-03-12: "), std::string::npos) << report;
  EXPECT_NE(report.find("  ...\n  Wed 2026-04-08: 8 day(s) counted; the pet dies of hunger"),
            std::string::npos)
      << report;
}

TEST(StatusReport, NoPetSaysWhy) {
  const std::string report = StatusReport(std::nullopt, "No pet here.", {2026, 3, 10, 2}, {});
  EXPECT_NE(report.find("No pet here."), std::string::npos) << report;
  EXPECT_EQ(report.find("action"), std::string::npos) << report;
}

}  // namespace
}  // namespace kudlen::status
