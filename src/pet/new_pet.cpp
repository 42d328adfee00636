#include "pet/new_pet.h"

#include "pet/save_file.h"

namespace kudlen {

// Placeholders until the new pet lands.
void ShowGreeting(Platform&) {}
void StartNewPet(Platform& p, PetRecord& record) {
  Date d = p.io.ReadDate();
  record = PetRecord{};
  record.ReckonYear() = int16_t(d.year);
  record.ReckonMonth() = int16_t(d.month);
  record.ReckonDay() = int16_t(d.day);
  WritePetRecord(record, "Kudlen.dat");
}

}  // namespace kudlen
