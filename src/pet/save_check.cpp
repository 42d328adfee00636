#include "pet/save_check.h"

#include "pet/pet_record.h"

namespace kudlen {

Result<> CheckSaveFile(std::span<const uint8_t> bytes, SaveCheck check) {
  const std::string size = std::to_string(bytes.size()), full = std::to_string(kSaveFileBytes);
  if (bytes.size() < kSaveFileBytes)
    return Failure{"it holds " + size + " bytes, fewer than the " + full +
                   " of a save file (the game's load stops at it with run-time error 100)"};
  if (check == SaveCheck::kAsLoaded) return {};
  if (bytes.size() != kSaveFileBytes)
    return Failure{"it holds " + size + " bytes, and a save file holds " + full};
  PetRecord record = PetRecordFromBytes(bytes.first<kSaveFileBytes>());
  // Every save, even the one written as a new pet is set up, ends in the date of its last
  // reckoning.
  const int year = record.ReckonYear(), month = record.ReckonMonth(), day = record.ReckonDay();
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
    return Failure{"it does not end in the date of a pet's last day"};
  return {};
}

}  // namespace kudlen
