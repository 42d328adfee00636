#include "care/care_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay.h"

namespace kudlen {
namespace {

constexpr Date kToday{2000, 3, 10, 5};
constexpr Date kYesterday{2000, 3, 9, 4};

using enum CareAction;

// A pet with every log dated yesterday, so that the next use of any action is the day's first.
PetRecord Pet(int love, int health, int weight) {
  PetRecord r;
  for (int a = 1; a <= kCareActionCount; ++a) {
    r.LogYear(CareAction(a)) = int16_t(kYesterday.year);
    r.LogMonth(CareAction(a)) = int16_t(kYesterday.month);
    r.LogDay(CareAction(a)) = int16_t(kYesterday.day);
    r.LogCount(CareAction(a)) = 7;
  }
  r.Love() = int16_t(love);
  r.Health() = int16_t(health);
  r.Weight() = int16_t(weight);
  r.Age() = 12;
  r.ReckonYear() = 2000;
  r.ReckonMonth() = 3;
  r.ReckonDay() = 1;
  return r;
}

// Dates `action`'s log today with `uses` so far.
void UsedToday(PetRecord& r, CareAction action, int uses) {
  r.LogYear(action) = int16_t(kToday.year);
  r.LogMonth(action) = int16_t(kToday.month);
  r.LogDay(action) = int16_t(kToday.day);
  r.LogCount(action) = int16_t(uses);
}

const char* Name(CareAction a) {
  static const char* const names[] = {"Feed", "Cure", "Play", "Sleep", "Clean", "Wash"};
  return names[int(a) - 1];
}

// One use at a clock time: only the hour reaches the rule.
struct HourCase {
  CareAction action;
  std::string time;          // "H:MM"
  int love, health, weight;  // the changes, from Love 50, Health 50, Weight 50
};

TEST(CareRules, GoodHoursBoundsOfEveryAction) {
  const HourCase cases[] = {
      {kFeed, "7:59", +5, +1, +1},   {kFeed, "8:00", +5, +3, +1},    {kFeed, "8:59", +5, +3, +1},
      {kFeed, "9:00", +5, +1, +1},   {kFeed, "10:59", +5, +1, +1},   {kFeed, "11:00", +5, +3, +1},
      {kFeed, "11:59", +5, +3, +1},  {kFeed, "12:00", +5, +1, +1},   {kFeed, "14:59", +5, +1, +1},
      {kFeed, "15:00", +5, +3, +1},  {kFeed, "15:59", +5, +3, +1},   {kFeed, "16:00", +5, +1, +1},
      {kFeed, "18:59", +5, +1, +1},  {kFeed, "19:00", +5, +3, +1},   {kFeed, "19:59", +5, +3, +1},
      {kFeed, "20:00", +5, +1, +1},  {kFeed, "0:00", +5, +1, +1},    {kFeed, "23:59", +5, +1, +1},
      {kPlay, "5:59", -4, -7, -1},   {kPlay, "6:00", +5, +2, -1},    {kPlay, "20:59", +5, +2, -1},
      {kPlay, "21:00", -4, -7, -1},  {kClean, "5:59", -2, -3, 0},    {kClean, "6:00", 0, +1, 0},
      {kClean, "20:59", 0, +1, 0},   {kClean, "21:00", -2, -3, 0},   {kSleep, "21:59", -6, -10, 0},
      {kSleep, "22:00", +2, +3, 0},  {kSleep, "0:00", +2, +3, 0},    {kSleep, "5:59", +2, +3, 0},
      {kSleep, "6:00", -6, -10, 0},  {kSleep, "12:00", -6, -10, 0},  {kWash, "8:59", -2, -1, 0},
      {kWash, "9:00", 0, +2, 0},     {kWash, "17:59", 0, +2, 0},     {kWash, "18:00", -2, -1, 0},
      {kCure, "3:00", -15, -10, -8}, {kCure, "12:00", -15, -10, -8},
  };
  for (const HourCase& c : cases) {
    SCOPED_TRACE(std::string(Name(c.action)) + " at " + c.time);
    PetRecord r = Pet(50, 50, 50);
    PetRecord want = r;
    want.Love() = int16_t(50 + c.love);
    want.Health() = int16_t(50 + c.health);
    want.Weight() = int16_t(50 + c.weight);
    UsedToday(want, c.action, 1);
    EXPECT_EQ(ApplyCareRule(r, c.action, kToday, std::stoi(c.time)), std::nullopt);
    EXPECT_EQ(r, want);  // nothing else of the record moves: other logs, Age, ReckonDate
  }
}

// One use from a given state; `uses` is the count already logged today, or -1 for a log of
// yesterday. The wanted numbers are after the use.
struct UseCase {
  const char* what;
  CareAction action;
  int hour;
  int love, health, weight, uses;
  int want_love, want_health, want_weight;
  LifeOutcome want = std::nullopt;
};

constexpr int kFirst = -1;

TEST(CareRules, UsesChangeLoveHealthWeightAndEndLives) {
  const UseCase cases[] = {
      // The worked examples.
      {"first feeding at 8:15", kFeed, 8, 50, 60, 10, kFirst, 55, 63, 11},
      {"fifth feeding at 13:40", kFeed, 13, 50, 60, 10, 4, 55, 59, 11},
      {"sixth feeding", kFeed, 13, 50, 60, 10, 5, 55, 58, 11},
      {"cure at low health", kCure, 10, 20, 10, 12, kFirst, 5, 35, 4},
      {"second cure straight after", kCure, 10, 5, 35, 4, 1, 0, 25, -4, CauseHunger},
      {"play at 21:05 with Health 5", kPlay, 21, 50, 5, 20, kFirst, 46, -2, 20, CauseIllness},
      {"first sleep at 23:30", kSleep, 23, 50, 50, 20, kFirst, 52, 53, 20},
      {"third sleep before midnight", kSleep, 23, 50, 50, 20, 2, 44, 48, 20},
      {"first sleep at 21:59", kSleep, 21, 50, 50, 20, kFirst, 44, 40, 20},
      {"first wash at 10:00", kWash, 10, 50, 50, 20, kFirst, 50, 52, 20},
      {"second wash", kWash, 10, 50, 50, 20, 1, 48, 49, 20},
      // The daily limits: within, and the first uses past them.
      {"fourth feeding at 8", kFeed, 8, 50, 50, 20, 3, 55, 53, 21},
      {"fifth feeding at 8: the limit beats the hour", kFeed, 8, 50, 50, 20, 4, 55, 49, 21},
      {"tenth play at noon", kPlay, 12, 50, 50, 20, 9, 55, 52, 19},
      {"eleventh play at noon costs 2", kPlay, 12, 50, 50, 20, 10, 46, 48, 19},
      {"twelfth play costs 3", kPlay, 12, 50, 50, 20, 11, 46, 47, 19},
      {"second sleep at night", kSleep, 1, 50, 50, 20, 1, 52, 53, 20},
      {"third sleep at night costs 2", kSleep, 1, 50, 50, 20, 2, 44, 48, 20},
      {"fourth sleep costs 3", kSleep, 1, 50, 50, 20, 3, 44, 47, 20},
      {"fourth clean in its hours", kClean, 12, 50, 50, 20, 3, 50, 51, 20},
      {"fifth clean in its hours", kClean, 12, 50, 50, 20, 4, 48, 49, 20},
      {"sixth clean: the loss stays 1", kClean, 12, 50, 50, 20, 5, 48, 49, 20},
      {"fifth clean at night: the loss replaces the step", kClean, 23, 50, 50, 20, 4, 48, 49, 20},
      {"third wash: the loss stays 1", kWash, 10, 50, 50, 20, 2, 48, 49, 20},
      {"tenth cure has no limit", kCure, 10, 50, 10, 20, 9, 35, 35, 12},
      // Cure goes by the health before it, not by the hour.
      {"cure at Health 14", kCure, 10, 50, 14, 20, kFirst, 35, 39, 12},
      {"cure at Health 15", kCure, 10, 50, 15, 20, kFirst, 35, 5, 12},
      // Clamps.
      {"Love 98 fed", kFeed, 8, 98, 50, 20, kFirst, 100, 53, 21},
      {"Love 10 cured", kCure, 10, 10, 50, 20, kFirst, 0, 40, 12},
      {"Health 99 fed at 8", kFeed, 8, 50, 99, 20, kFirst, 55, 100, 21},
      {"Love 150 and Health 150 from a save file", kWash, 20, 150, 150, 20, kFirst, 100, 100, 20},
      {"Love -30 from a save file", kWash, 10, -30, 50, 20, kFirst, 0, 52, 20},
      {"Weight 150 from a save file, fed", kFeed, 8, 50, 50, 150, kFirst, 55, 53, 100},
      // Deaths and their order.
      {"Health falls to 1", kPlay, 22, 50, 8, 20, kFirst, 46, 1, 19},
      {"Health falls to exactly 0", kPlay, 22, 50, 7, 20, kFirst, 46, 0, 20, CauseIllness},
      {"illness is judged before the weight", kFeed, 8, 50, 1, -5, 4, 55, 0, -5, CauseIllness},
      {"Health 0 and Weight 0 from a save file, fed", kFeed, 10, 50, 0, 0, kFirst, 55, 1, 1},
      {"cure at Weight 9 leaves 1", kCure, 10, 50, 50, 9, kFirst, 35, 40, 1},
      {"cure at Weight 8 starves", kCure, 10, 50, 50, 8, kFirst, 35, 40, 0, CauseHunger},
      // Play never starves: a weight below 3 is raised to 3.
      {"play at Weight 3", kPlay, 12, 50, 50, 3, kFirst, 55, 52, 3},
      {"play at Weight 2", kPlay, 12, 50, 50, 2, kFirst, 55, 52, 3},
      {"play at Weight -40 from a save file", kPlay, 12, 50, 50, -40, kFirst, 55, 52, 3},
      {"play at Weight 150 from a save file", kPlay, 12, 50, 50, 150, kFirst, 55, 52, 100},
      {"play ill at Weight 1: weight untouched", kPlay, 22, 50, 3, 1, kFirst, 46, -4, 1,
       CauseIllness},
      // Sums keep their low 16 bits: 32767 + 5 wraps below 0 before the clamp.
      {"Love 32767 fed wraps to 0", kFeed, 8, 32767, 50, 20, kFirst, 0, 53, 21},
  };
  for (const UseCase& c : cases) {
    SCOPED_TRACE(c.what);
    PetRecord r = Pet(c.love, c.health, c.weight);
    if (c.uses != kFirst) UsedToday(r, c.action, c.uses);
    PetRecord want = r;
    UsedToday(want, c.action, c.uses == kFirst ? 1 : c.uses + 1);
    want.Love() = int16_t(c.want_love);
    want.Health() = int16_t(c.want_health);
    want.Weight() = int16_t(c.want_weight);
    EXPECT_EQ(ApplyCareRule(r, c.action, kToday, c.hour), c.want);
    EXPECT_EQ(r, want);  // a death by illness leaves the weight as it was
  }
}

TEST(CareRules, CountGoesOnOnlyOnTheLoggedDate) {
  struct Case {
    const char* what;
    Date logged;
    int want_count;
  } const cases[] = {
      {"the same date", {2000, 3, 10, 0}, 4},
      {"the same day and month of another year", {1999, 3, 10, 0}, 1},
      {"the same day of another month", {2000, 2, 10, 0}, 1},
      {"the day before", {2000, 3, 9, 0}, 1},
      {"a later date: the clock was set back", {2000, 3, 11, 0}, 1},
      {"a later year: the clock was set back", {2001, 3, 10, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int a = 1; a <= kCareActionCount; ++a) {
      const auto action = CareAction(a);
      SCOPED_TRACE(Name(action));
      PetRecord r = Pet(50, 50, 50);
      r.LogYear(action) = int16_t(c.logged.year);
      r.LogMonth(action) = int16_t(c.logged.month);
      r.LogDay(action) = int16_t(c.logged.day);
      r.LogCount(action) = 3;
      ApplyCareRule(r, action, kToday, 12);
      EXPECT_EQ(r.LogCount(action), c.want_count);
      EXPECT_EQ(r.LogYear(action), kToday.year);
      EXPECT_EQ(r.LogMonth(action), kToday.month);
      EXPECT_EQ(r.LogDay(action), kToday.day);
    }
  }
}

// A used-up day restarts: the fifth feeding of a date is over the limit, the next day's is the
// first again.
TEST(CareRules, LimitAppliesPerDate) {
  PetRecord r = Pet(50, 50, 50);
  for (int use = 1; use <= 5; ++use) ApplyCareRule(r, kFeed, kToday, 8);
  EXPECT_EQ(r.LogCount(kFeed), 5);
  EXPECT_EQ(r.Health(), 50 + 4 * 3 - 1);
  ApplyCareRule(r, kFeed, Date{2000, 3, 11, 6}, 8);
  EXPECT_EQ(r.LogCount(kFeed), 1);
  EXPECT_EQ(r.Health(), 61 + 3);
}

using testing::GameDir;
using testing::kReplayDay;
using testing::LogEveryAction;
using testing::ReplayResult;
using testing::RunReplay;
using testing::SavedRecord;
using testing::SaveFileBytes;
using testing::TestPet;

constexpr int64_t kHourMs = 3600 * 1000;

// A day of care through the whole game, then a start two days later. The rules see the clock
// after each animation; every action here starts well inside its hour.
TEST(CareRulesRun, ADayOfCareThenTwoDaysAway) {
  GameDir dir;
  const std::string feed_at_8_15 = "enter@" + std::to_string(kHourMs / 4);
  const std::string play_at_noon = "enter@" + std::to_string(4 * kHourMs);
  const std::string sleep_at_23_30 = "enter@" + std::to_string(15 * kHourMs + kHourMs / 2);
  const ReplayResult day =
      RunReplay(dir, {.clock = "2026-03-05 08:00:00",
                      .keys = "x," + feed_at_8_15 + ",right,right," + play_at_noon + ",right," +
                              sleep_at_23_30 + ",esc"});
  EXPECT_EQ(day.exit_code, 0);
  // Feed +5 love +3 health +1 kg, play +5 +2 -1 kg, sleep +2 +3, each the date's first use.
  PetRecord after_the_day = TestPet(19, 50, 9, 1);
  LogEveryAction(after_the_day, kReplayDay);
  after_the_day.LogCount(kFeed) = 1;
  after_the_day.LogCount(kPlay) = 1;
  after_the_day.LogCount(kSleep) = 1;
  EXPECT_EQ(dir.Read("kudlen.dat"), SaveFileBytes(after_the_day));

  // Two days on: aged 2 days, the smaller penalty; then a feeding at 10 o'clock, the first of
  // the new date, restarts the feed count and adds only 1 health.
  const ReplayResult later =
      RunReplay(dir, {.clock = "2026-03-07 10:00:00", .keys = "x,enter,esc"});
  EXPECT_EQ(later.exit_code, 0);
  PetRecord two_days_later = after_the_day;
  two_days_later.Love() = 14;
  two_days_later.Health() = 36;
  two_days_later.Weight() = 5;
  two_days_later.Age() = 3;
  two_days_later.ReckonDay() = two_days_later.LogDay(kFeed) = 7;
  EXPECT_EQ(dir.Read("kudlen.dat"), SaveFileBytes(two_days_later));
}

// A care rule that ends the life goes to the ending screen, which removes the save file.
TEST(CareRulesRun, DeathByCareRemovesTheSaveFile) {
  GameDir dir;
  PetRecord pet = TestPet(50, 50, 8, 4);
  LogEveryAction(pet, {2026, 3, 4});
  dir.Write("kudlen.dat", SaveFileBytes(pet));
  // Cure at Weight 8 starves the pet; the last key is the ending screen's.
  const ReplayResult r =
      RunReplay(dir, {.clock = "2026-03-05 10:00:00", .keys = "x,right,enter,x"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(dir.Exists("kudlen.dat"));
}

// The rule reads the clock when the animation is over: a feeding begun at 8 and finished at 9 is
// judged by 9 o'clock. The animation's length is measured first, so the feeding can straddle
// the full hour by half of it either way.
TEST(CareRulesRun, FeedingAcrossTheFullHourIsJudgedByTheLaterHour) {
  auto esc_tone_at = [](const ReplayResult& r) -> int64_t {
    for (const SpeakerSwitch& s : r.tones)
      if (s.hertz == 300) return int64_t(s.ms);
    return -1;
  };
  constexpr int64_t kStart = 100000;
  GameDir measure;
  const ReplayResult m = RunReplay(measure, {.clock = "2026-03-05 08:00:00",
                                             .keys = "x,enter@" + std::to_string(kStart) + ",esc"});
  ASSERT_EQ(m.exit_code, 0);
  const int64_t feeding_ms = esc_tone_at(m) - kStart;
  if (feeding_ms < 2000) GTEST_SKIP() << "the feeding takes only " << feeding_ms << " ms";

  GameDir dir;
  const int64_t begin = kHourMs - feeding_ms / 2;  // the clock starts at 8:00
  const ReplayResult r = RunReplay(
      dir, {.clock = "2026-03-05 08:00:00", .keys = "x,enter@" + std::to_string(begin) + ",esc"});
  ASSERT_EQ(r.exit_code, 0);
  // Health: +1 at 9 o'clock, where 8 o'clock would give +3.
  EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")).Health(), 42 + 1);
}

}  // namespace
}  // namespace kudlen
