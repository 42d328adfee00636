#include "pet/absence_reckoning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay.h"

namespace kudlen {
namespace {

TEST(AbsenceReckoning, MonthLengthByTheGamesOwnRule) {
  // January to December: odd months 31, even ones 30, February by year mod 4 alone.
  const int in_1999[] = {31, 28, 31, 30, 31, 30, 31, 30, 31, 30, 31, 30};
  const int in_2000[] = {31, 29, 31, 30, 31, 30, 31, 30, 31, 30, 31, 30};
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE("month " + std::to_string(m));
    EXPECT_EQ(MonthLength(m, 1999), in_1999[m - 1]);
    EXPECT_EQ(MonthLength(m, 2000), in_2000[m - 1]);
  }
  EXPECT_EQ(MonthLength(2, 1900), 29);  // every fourth year, centuries too
  EXPECT_EQ(MonthLength(2, 2100), 29);
}

struct Pet {
  int age, health, weight, love;
};

PetRecord WithReckonDate(Date stored, Pet pet) {
  PetRecord r;
  for (int k = 1; k <= 24; ++k) r.Slot(k) = int16_t(100 + k);  // logs the reckoning leaves alone
  r.Age() = int16_t(pet.age);
  r.Health() = int16_t(pet.health);
  r.Weight() = int16_t(pet.weight);
  r.Love() = int16_t(pet.love);
  r.ReckonYear() = int16_t(stored.year);
  r.ReckonMonth() = int16_t(stored.month);
  r.ReckonDay() = int16_t(stored.day);
  return r;
}

struct Case {
  const char* what;
  Date stored, today;
  Pet before;
  Pet after;  // when the pet lives
  LifeOutcome want = std::nullopt;
};

constexpr Pet kPet{5, 80, 30, 60};
constexpr Pet kNewPet{1, 42, 9, 7};
constexpr Pet kDead{};

void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  PetRecord r = WithReckonDate(c.stored, c.before);
  const PetRecord before = r;
  EXPECT_EQ(ReckonAbsence(r, c.today), c.want);
  if (c.want == CauseNewYear) {
    EXPECT_EQ(r, before);  // neither Age nor the ReckonDate is touched
  } else if (!c.want) {
    EXPECT_EQ(r, WithReckonDate(c.today, c.after));
  }
}

TEST(AbsenceReckoning, WorkedCases) {
  const Case cases[] = {
      {"same day", {2000, 3, 10}, {2000, 3, 10}, kPet, {5, 80, 30, 60}},
      {"3 days", {2000, 3, 10}, {2000, 3, 13}, kPet, {8, 65, 25, 50}},
      {"4 days", {2000, 3, 10}, {2000, 3, 14}, kPet, {9, 40, 10, 25}},
      {"8 days", {2000, 3, 10}, {2000, 3, 18}, kPet, kDead, CauseHunger},
      {"end of April into May", {2000, 4, 29}, {2000, 5, 2}, kPet, {8, 65, 25, 50}},
      {"a month and more", {2000, 3, 30}, {2000, 5, 1}, kPet, kDead, CauseHunger},
      {"New Year's Eve to New Year", {1999, 12, 31}, {2000, 1, 1}, kPet, kDead, CauseNewYear},
      {"August counts 30 days", {2000, 8, 31}, {2000, 9, 1}, kPet, {5, 80, 30, 60}},
      {"September counts 31 days", {2000, 9, 30}, {2000, 10, 1}, kPet, {7, 65, 25, 50}},
      {"February 1999 has 28 days", {1999, 2, 28}, {1999, 3, 1}, kPet, {6, 80, 30, 60}},
      {"February 2000 has 29 days", {2000, 2, 28}, {2000, 3, 1}, kPet, {7, 65, 25, 50}},
      {"the clock set back 5 days", {2000, 3, 20}, {2000, 3, 15}, kPet, {0, 80, 30, 60}},
      {"a new pet back after 2 days", {2000, 3, 10}, {2000, 3, 12}, kNewPet, {3, 27, 4, 0}},
      {"a new pet back after 4 days", {2000, 3, 10}, {2000, 3, 14}, kNewPet, kDead, CauseHunger},
  };
  for (const Case& c : cases) Check(c);
}

TEST(AbsenceReckoning, EdgeCases) {
  const Case cases[] = {
      {"exactly 1 day: no penalty", {2000, 3, 10}, {2000, 3, 11}, kPet, {6, 80, 30, 60}},
      {"exactly 2 days: the smaller penalty", {2000, 3, 10}, {2000, 3, 12}, kPet, {7, 65, 25, 50}},
      {"exactly 7 days: both penalties, alive",
       {2000, 3, 10},
       {2000, 3, 17},
       kPet,
       {12, 40, 10, 25}},
      {"exactly 8 days: hunger even when healthy",
       {2000, 3, 10},
       {2000, 3, 18},
       {5, 100, 100, 100},
       kDead,
       CauseHunger},
      {"two months on is always too long", {2000, 3, 31}, {2000, 5, 1}, kPet, kDead, CauseHunger},
      {"the clock set back a month: the formula runs backwards",
       {2000, 3, 10},
       {2000, 2, 20},
       kPet,
       {-16, 80, 30, 60}},
      {"the clock set back a year", {2000, 3, 10}, {1999, 3, 10}, kPet, kDead, CauseNewYear},
      {"a new year after a single day", {2000, 12, 30}, {2001, 1, 1}, kPet, kDead, CauseNewYear},
      {"Health and Weight both gone: illness first",
       {2000, 3, 10},
       {2000, 3, 12},
       {5, 15, 5, 60},
       kDead,
       CauseIllness},
      {"Health left at 1 lives", {2000, 3, 10}, {2000, 3, 12}, {5, 16, 6, 60}, {7, 1, 1, 50}},
      {"Weight gone alone: hunger",
       {2000, 3, 10},
       {2000, 3, 12},
       {5, 16, 5, 60},
       kDead,
       CauseHunger},
      {"Love below 0 is raised to 0", {2000, 3, 10}, {2000, 3, 12}, {5, 80, 30, 5}, {7, 65, 25, 0}},
      {"a stored day past its month's end gains less",
       {2000, 4, 35},
       {2000, 5, 1},
       kPet,
       {1, 80, 30, 60}},
      {"Health 0 from a save file on the same day",
       {2000, 3, 10},
       {2000, 3, 10},
       {5, 0, 30, 60},
       kDead,
       CauseIllness},
      // Sums keep their low 16 bits: two days after Age 32767 is Age -32767, a gain of 2.
      {"Age wraps round", {2000, 3, 10}, {2000, 3, 12}, {32767, 80, 30, 60}, {-32767, 65, 25, 50}},
  };
  for (const Case& c : cases) Check(c);
}

// The file written at creation holds only the date: loaded again, it is a pet with no health.
TEST(AbsenceReckoning, PlaceholderLoadedAgain) {
  struct Later {
    const char* what;
    Date today;
    DeathCause want;
  } const cases[] = {
      {"the same day: illness", {1999, 3, 5}, CauseIllness},
      {"2 days on: illness before hunger", {1999, 3, 7}, CauseIllness},
      {"more than seven days on: hunger", {1999, 3, 14}, CauseHunger},
      {"another year: new year", {2000, 3, 5}, CauseNewYear},
  };
  for (const Later& c : cases) {
    SCOPED_TRACE(c.what);
    PetRecord r;  // slots 1 to 28 zero, created on 5 March 1999
    r.ReckonYear() = 1999;
    r.ReckonMonth() = 3;
    r.ReckonDay() = 5;
    EXPECT_EQ(ReckonAbsence(r, c.today), c.want);
  }
}

using testing::GameDir;
using testing::RunReplay;
using testing::SaveFileBytes;
using testing::TestPet;

// Through the whole game: a run that ends without Esc leaves the placeholder, and the next start
// ends the life at once; the ending screen removes the file.
TEST(AbsenceReckoningRun, PlaceholderLeftBehindEndsTheNextLife) {
  GameDir dir;
  EXPECT_EQ(RunReplay(dir, {.clock = "1999-03-05 10:00:00", .keys = "x"}).exit_code, 3);
  ASSERT_TRUE(dir.Exists("kudlen.dat"));
  // One key for the opening picture, one for the ending screen; a living pet would wait in the
  // menu for a third and end the run with 3.
  EXPECT_EQ(RunReplay(dir, {.clock = "1999-03-05 10:05:00", .keys = "x,x"}).exit_code, 0);
  EXPECT_FALSE(dir.Exists("kudlen.dat"));
}

// Esc right after a start saves the reckoned record: aged, penalised, dated today.
TEST(AbsenceReckoningRun, EscSavesTheReckonedRecord) {
  GameDir dir;
  PetRecord pet = TestPet(60, 80, 30, 5, {2000, 9, 30});
  for (int k = 1; k <= 24; ++k) pet.Slot(k) = int16_t(k);  // the action logs pass unchanged
  dir.Write("kudlen.dat", SaveFileBytes(pet));
  EXPECT_EQ(RunReplay(dir, {.clock = "2000-10-01 09:00:00", .keys = "x,esc"}).exit_code, 0);
  PetRecord reckoned = TestPet(50, 65, 25, 7, {2000, 10, 1});
  for (int k = 1; k <= 24; ++k) reckoned.Slot(k) = int16_t(k);
  EXPECT_EQ(dir.Read("kudlen.dat"), SaveFileBytes(reckoned));
}

}  // namespace
}  // namespace kudlen
