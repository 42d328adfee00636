/*
 * Builds pet records for tests and converts them to save file bytes and back; writer and reader
 * share one layout, so a change to either needs the same change in the other.
 */
#include "pet_files.h"

#include <gtest/gtest.h>

namespace kudlen {

void PrintTo(const PetRecord& pet, std::ostream* out) {
  *out << "{";
  for (int k = 1; k <= PetRecord::kSlots; ++k) *out << (k > 1 ? " " : "") << pet.Slot(k);
  *out << "}";
}

namespace testing {

PetRecord TestPet(int love, int health, int weight, int age, Date reckoned) {
  PetRecord pet;
  pet.Love() = int16_t(love);
  pet.Health() = int16_t(health);
  pet.Weight() = int16_t(weight);
  pet.Age() = int16_t(age);
  pet.ReckonYear() = int16_t(reckoned.year);
  pet.ReckonMonth() = int16_t(reckoned.month);
  pet.ReckonDay() = int16_t(reckoned.day);
  return pet;
}

void LogEveryAction(PetRecord& pet, Date day, int uses) {
  // Care actions count from 1, so the last one is kCareActionCount itself.
  for (int k = 1; k <= kCareActionCount; ++k) {
    const auto action = CareAction(k);
    pet.LogYear(action) = int16_t(day.year);
    pet.LogMonth(action) = int16_t(day.month);
    pet.LogDay(action) = int16_t(day.day);
    pet.LogCount(action) = int16_t(uses);
  }
}

std::vector<uint8_t> SaveFileBytes(const PetRecord& pet) {
  std::vector<uint8_t> bytes;
  for (int16_t v : pet.slots) {
    // A negative slot goes out in two's complement: -300 is 0xFED4, stored as D4, then FE.
    bytes.push_back(uint8_t(uint16_t(v)));
    bytes.push_back(uint8_t(uint16_t(v) >> 8));
  }
  return bytes;
}

PetRecord SavedRecord(const std::vector<uint8_t>& bytes) {
  PetRecord pet;
  // ADD_FAILURE does not stop the test, so returning here keeps the loop from reading past a short
  // file.
  if (bytes.size() != 2 * PetRecord::kSlots) {
    ADD_FAILURE() << "a save file of " << bytes.size() << " bytes, not " << 2 * PetRecord::kSlots;
    return pet;
  }
  for (int i = 0; i < PetRecord::kSlots; ++i)
    pet.slots[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return pet;
}

}  // namespace testing
}  // namespace kudlen
