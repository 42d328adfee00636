#include "care/care_rules.h"

#include "care/care_table.h"

namespace kudlen {

LifeOutcome ApplyCareRule(PetRecord& r, CareAction action, const Date& today, int hour) {
  const care::CareRule& rule = care::RuleOf(action);

  // Count the use: it goes on from the log only on the very date the log holds.
  int16_t& count = r.LogCount(action);
  const bool same_date = r.LogYear(action) == today.year && r.LogMonth(action) == today.month &&
                         r.LogDay(action) == today.day;
  count = same_date ? Low16(count + 1) : 1;

  // Cure judges by the health before this use, every other action by the hour.
  const bool helps = rule.helps(hour, r.Health());
  const int health_step = helps ? rule.health_helps : rule.health_else;
  const bool over_limit = rule.daily_limit != care::kNoDailyLimit && count > rule.daily_limit;

  r.Love() = Low16(r.Love() + (helps && !over_limit ? rule.love_helps : rule.love_else));
  r.LogYear(action) = Low16(today.year);
  r.LogMonth(action) = Low16(today.month);
  r.LogDay(action) = Low16(today.day);
  if (r.Love() > 100) r.Love() = 100;
  if (r.Love() < 0) r.Love() = 0;

  r.Health() =
      Low16(r.Health() + (over_limit ? -rule.over_limit.Of(count, rule.daily_limit) : health_step));
  if (r.Health() > 100) r.Health() = 100;
  // Illness is judged before any weight change: a use that kills by illness leaves the weight.
  if (r.Health() <= 0) return CauseIllness;

  const care::WeightChange& w = rule.weight;
  if (w.kind == care::WeightChange::kUntouched) return std::nullopt;
  r.Weight() = Low16(r.Weight() + w.step);
  if (r.Weight() > 100) r.Weight() = 100;
  if (w.kind == care::WeightChange::kCanStarve && r.Weight() <= 0) return CauseHunger;
  if (w.kind == care::WeightChange::kKeptAtLeast && r.Weight() < w.floor) r.Weight() = w.floor;
  return std::nullopt;
}

}  // namespace kudlen
