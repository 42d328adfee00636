#include "pet/new_pet.h"

#include "pet/save_file.h"

namespace kudlen {

void StartNewPet(Services& io, PetRecord& record) {
  const Date created = io.ReadDate();
  record.ReckonYear() = Low16(created.year);
  record.ReckonMonth() = Low16(created.month);
  record.ReckonDay() = Low16(created.day);
  for (int k = 1; k <= 28; ++k) record.Slot(k) = 0;
  // The file holds only the creation date until the first save; a start that loads it finds
  // a pet with no health.
  WritePetRecord(record, "Kudlen.dat");

  record.Love() = 7;
  record.Health() = 42;
  record.Weight() = 9;
  record.Age() = 1;
  // Each log reads the date anew, so a midnight passing here dates the later logs a day on.
  for (int a = 1; a <= kCareActionCount; ++a) {
    const auto action = CareAction(a);
    const Date today = io.ReadDate();
    record.LogYear(action) = Low16(today.year);
    record.LogMonth(action) = Low16(today.month);
    record.LogDay(action) = Low16(today.day);
    record.LogCount(action) = 0;
  }
}

}  // namespace kudlen
