#include "platform/web/save_upload.h"

#include "pet/pet_record.h"

namespace kudlen::web {

std::string CheckSaveFile(std::span<const uint8_t> bytes) {
  if (bytes.size() != kSaveFileBytes) {
    return "it holds " + std::to_string(bytes.size()) + " bytes, and a save file holds " +
           std::to_string(kSaveFileBytes);
  }
  PetRecord record = PetRecordFromBytes(bytes.first<kSaveFileBytes>());
  // Every save, even the one written as a new pet is set up, ends in the date of its last
  // reckoning, a date of the PC's clock (1980 to 2099).
  const int year = record.ReckonYear(), month = record.ReckonMonth(), day = record.ReckonDay();
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
    return "it does not end in the date of a pet's last day";
  return {};
}

}  // namespace kudlen::web
