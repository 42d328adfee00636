// `kudlen --status`: the pet as the save file holds it, read without writing it and without a
// window, and what the game would make of it: today's uses of each action against its daily
// limit, the good hours, what a start on each of the next days would cost, and the day a start
// would find the pet dead. Every forecast is the game's own care rule or reckoning, run on a copy
// of the record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "pet/pet_record.h"

namespace kudlen::status {

// What a start on `date` would find: the record after the reckoning, and whether the pet lived.
struct StartForecast {
  Date date;
  PetRecord record;
  LifeOutcome outcome;
  int days_gained;  // the age the reckoning added
};

// A start on `today` and on each day after it, up to and including the first that finds the pet
// dead, by the calendar (which the game's reckoning of months may count otherwise). At most
// `max_days` + 1 forecasts.
std::vector<StartForecast> ForecastStarts(const PetRecord& saved, const Date& today,
                                          int max_days = 40);

// The calendar day `days` after `date`, with its weekday (0 Sunday).
Date DaysAfter(const Date& date, int days);

// The whole report for the record read from the save file (nullopt: no pet, or a file the game
// cannot load, as `why_none` says), on `today` at `now`.
std::string StatusReport(const std::optional<PetRecord>& saved, const std::string& why_none,
                         const Date& today, const ClockTime& now);

// Reads the save file of the game folder `folder` without writing or locking it, as the game
// looks it up and reads it (ReadSaveFile). nullopt, with the reason in `why_none` in the game's
// words, when there is none, it cannot be read, or it is too short to load.
std::optional<PetRecord> ReadSavedPet(const std::string& folder, std::string* why_none);

}  // namespace kudlen::status
