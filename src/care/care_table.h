// The six care rules as one table, a row per action in menu order, so that every number of a
// rule stands in one place.
#pragma once

#include <array>

#include "pet/pet_record.h"

namespace kudlen::care {

// Whether a use helps: the hour of the day for most actions, the health before the use for Cure.
// The hour from 21:00 is good neither for play and clean nor for sleep, as in the game
// (docs/fidelity.md).
using HelpsTest = bool (*)(int hour, int health);

constexpr bool FeedHours(int hour, int) {
  return hour == 8 || hour == 11 || hour == 15 || hour == 19;
}
constexpr bool DayHours(int hour, int) { return hour >= 6 && hour < 21; }   // 6:00-20:59
constexpr bool NightHours(int hour, int) { return hour < 6 || hour > 21; }  // 22:00-5:59
constexpr bool WashHours(int hour, int) { return hour >= 9 && hour < 18; }  // 9:00-17:59
constexpr bool HealthBelow15(int, int health) { return health < 15; }       // Cure: hour unread

// The health a use past the daily limit costs instead of its health step: `first` for the first
// use past the limit, and either as much for each further one (flat) or one more each time
// (growing). Written relative to the limit, so that a limit changed alone keeps what the first
// use past it costs.
struct OverLimitLoss {
  bool grows;
  int first;
  // The loss of the `count`th use of a day, for a count past `daily_limit`.
  constexpr int Of(int count, int daily_limit) const {
    return grows ? first + (count - daily_limit - 1) : first;
  }
};
constexpr OverLimitLoss GrowingFrom(int first) { return {true, first}; }
constexpr OverLimitLoss Flat(int loss) { return {false, loss}; }
constexpr OverLimitLoss kNeverOver{false, 0};
constexpr int kNoDailyLimit = 0;

// What a use does to the weight; a weight above 100 after it becomes 100.
struct WeightChange {
  enum Kind { kUntouched, kCanStarve, kKeptAtLeast } kind;
  int step;
  int floor;  // kKeptAtLeast: a lower weight is raised to this
};
constexpr WeightChange kWeightUntouched{WeightChange::kUntouched, 0, 0};
// Added; 0 or less starves the pet.
constexpr WeightChange AddOrStarve(int step) { return {WeightChange::kCanStarve, step, 0}; }
// Added; a weight below `floor` is raised to it, so this never starves.
constexpr WeightChange AddKeepAtLeast(int step, int floor) {
  return {WeightChange::kKeptAtLeast, step, floor};
}

struct CareRule {
  CareAction action;
  HelpsTest helps;   // the good hours (Cure: low health)
  int health_helps;  // HealthStep when the use helps
  int health_else;   // HealthStep otherwise
  int love_helps;    // love when it helps and the count is within the daily limit
  int love_else;     // love in any other case
  int daily_limit;
  OverLimitLoss over_limit;
  WeightChange weight;
};

// clang-format off
constexpr std::array<CareRule, kCareActionCount> kCareRules = {{
  // action            good hours     HealthStep   love      DailyLimit     over the limit  weight
  //                   (Cure: Health)  in   out   in   out
  {CareAction::kFeed,  FeedHours,      +3,  +1,   +5,  +5,   4,             GrowingFrom(1), AddOrStarve(+1)},
  {CareAction::kCure,  HealthBelow15, +25, -10,  -15, -15,   kNoDailyLimit, kNeverOver,     AddOrStarve(-8)},
  {CareAction::kPlay,  DayHours,       +2,  -7,   +5,  -4,   10,            GrowingFrom(2), AddKeepAtLeast(-1, 3)},
  {CareAction::kSleep, NightHours,     +3, -10,   +2,  -6,   2,             GrowingFrom(2), kWeightUntouched},
  {CareAction::kClean, DayHours,       +1,  -3,    0,  -2,   4,             Flat(1),        kWeightUntouched},
  {CareAction::kWash,  WashHours,      +2,  -1,    0,  -2,   1,             Flat(1),        kWeightUntouched},
}};
// clang-format on

constexpr bool InMenuOrder() {
  for (int i = 0; i < kCareActionCount; ++i)
    if (int(kCareRules[i].action) != i + 1) return false;
  return true;
}
static_assert(InMenuOrder(), "one row per action, in menu order");

constexpr const CareRule& RuleOf(CareAction action) { return kCareRules[int(action) - 1]; }

}  // namespace kudlen::care
