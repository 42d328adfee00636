// Pets for tests and their save files, built from the record's named parts.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "base/date_time.h"
#include "pet/pet_record.h"

namespace kudlen {

// Failures show a record slot by slot.
void PrintTo(const PetRecord& pet, std::ostream* out);

namespace testing {

// The day of the replays' usual clock, 5 March 2026.
constexpr Date kReplayDay = {2026, 3, 5, 4};

// A pet with these four numbers, last reckoned on `reckoned`, its action logs empty.
PetRecord TestPet(int love, int health, int weight, int age, Date reckoned = kReplayDay);
// Sets the log of every care action to its last use on `day`, with `uses` uses that day.
void LogEveryAction(PetRecord& pet, Date day, int uses = 0);

// The save file of a record: the 31 slots, signed, low byte first.
std::vector<uint8_t> SaveFileBytes(const PetRecord& pet);
// The record a save file holds; a file that is not 62 bytes fails the test.
PetRecord SavedRecord(const std::vector<uint8_t>& bytes);

}  // namespace testing
}  // namespace kudlen
