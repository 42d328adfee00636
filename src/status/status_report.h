// `kudlen --status`: the pet's status (status/pet_status.h) as the text report a player reads in a
// terminal. `--status --format json` gives the same data as JSON (status/status_json.h).
#pragma once

#include <optional>
#include <string>

#include "status/pet_status.h"

namespace kudlen::status {

// The text report of `status`.
std::string StatusText(const PetStatus& status);

// The text report of the record read from the save file (a failure: no pet, for its reason), on
// `today` at `now`.
std::string StatusReport(const Result<PetRecord>& saved, const Date& today, const ClockTime& now);

// "Tue 2026-03-10"; "8:00-8:59, 11:00-11:59"; "at 8:00 tomorrow"; "love +5, health +3".
std::string DateText(const Date& d);
std::string SpansText(const std::vector<HourSpan>& spans);
std::string NextGoodHourText(const std::optional<NextGoodHour>& next);
std::string EffectText(const UseEffect& effect);

}  // namespace kudlen::status
