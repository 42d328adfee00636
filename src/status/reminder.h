// `kudlen --remind`: the one desktop notification of the moment, made from the pet's status:
// every action in a good hour and within its daily limit, and the last day a start costs nothing
// when it is today or tomorrow. Nothing once the pet is dead or gone.
#pragma once

#include <optional>
#include <string>

#include "status/pet_status.h"

namespace kudlen::status {

struct Reminder {
  std::string summary;  // "Kudlen: feed and play now"
  std::string body;     // a line each: "Feed now: a good hour until 15:59, 1 of 4 used today"
};

// nullopt: nothing to remind of.
std::optional<Reminder> ReminderOf(const PetStatus& status);

}  // namespace kudlen::status
