// `kudlen --status --format json`: the pet's status (status/pet_status.h) as one JSON object, for
// scripts and for the page. Its fields, and what each version changed, are in
// docs/status-json.md.
#pragma once

#include <string>

#include "status/pet_status.h"

namespace kudlen::status {

// Raised whenever a field changes meaning or goes; a new field keeps it.
inline constexpr int kStatusJsonVersion = 1;

// The JSON object of `status`, with a newline at its end.
std::string StatusJson(const PetStatus& status);

}  // namespace kudlen::status
