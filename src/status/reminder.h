// `kudlen --remind`: the one desktop notification of the moment, made from the pet's status, the
// most urgent fact first: a start today or tomorrow that finds the pet dead, 31 December (the
// first start in the new year kills it), a start now that already costs, today as the last day a
// start costs nothing, a health low enough for a cure to help; then every action in a good hour
// and within its daily limit, and tomorrow as the last free day. Nothing once the pet has been
// dead for more than a day, or is gone.
#pragma once

#include <optional>
#include <string>

#include "status/pet_status.h"

namespace kudlen::status {

// The hour of the reminder's evening run (besides the starts of the good hours), so that "tomorrow
// a start finds him dead" comes the evening before; the calendar's alarms the evening before ring
// at it too.
inline constexpr int kEveningHour = 20;
// The hour of the calendar's alarms on the morning of a day that matters.
inline constexpr int kMorningHour = 8;

// The freedesktop notification's urgency (its hint "urgency", a byte).
enum class Urgency { kLow = 0, kNormal = 1, kCritical = 2 };

struct Reminder {
  std::string
      summary;  // the most urgent fact: "Kudlen: start him today", "Kudlen: feed and play now"
  std::string
      body;  // a line each fact, in order: "Feed now: a good hour until 15:59, 1 of 4 used today"
  Urgency urgency = Urgency::kNormal;  // critical where a fact is a death
};

// nullopt: nothing to remind of.
std::optional<Reminder> ReminderOf(const PetStatus& status);

}  // namespace kudlen::status
