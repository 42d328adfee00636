#include "pet/new_pet.h"

#include "pet/save_file.h"
#include "screen/screen.h"

namespace kudlen {
namespace {

constexpr int kGreetingColor = 9;  // light blue
constexpr int kGreetingMs = 12000;
constexpr int kNewPetMs = 25000;

}  // namespace

// The texts are drawn in the style the life loop set: the 8 x 8 font at size 2.
void ShowGreeting(Platform& p) {
  Screen& s = p.screen;
  s.SetColor(kGreetingColor);
  s.SetFillColor(0);
  s.Bar(0, 300, 639, 479);
  s.OutTextXY(10, 350, "YOU BECAME A MOTHER...");
  p.io.PauseMs(kGreetingMs);
}

void StartNewPet(Platform& p, PetRecord& record) {
  const Date created = p.io.ReadDate();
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
    const Date today = p.io.ReadDate();
    record.LogYear(action) = Low16(today.year);
    record.LogMonth(action) = Low16(today.month);
    record.LogDay(action) = Low16(today.day);
    record.LogCount(action) = 0;
  }

  Screen& s = p.screen;
  s.SetColor(kGreetingColor);  // the dog's drawing left its own colour
  s.OutTextXY(400, 350, "FOR HIM.");
  s.OutTextXY(10, 400, "LOVE AND TAKE CARE HIM.");
  s.OutTextXY(400, 400, "ELSE HE`LL DIE.");
  p.io.PauseMs(kNewPetMs);
}

}  // namespace kudlen
