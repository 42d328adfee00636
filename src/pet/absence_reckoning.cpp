#include "pet/absence_reckoning.h"

namespace kudlen {

int MonthLength(int month, int year) {
  if (month % 2 != 0) return 31;
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  return 30;
}

LifeOutcome ReckonAbsence(PetRecord& r, const Date& today) {
  const int y = today.year, m = today.month, d = today.day;
  const int stored_year = r.ReckonYear(), stored_month = r.ReckonMonth(),
            stored_day = r.ReckonDay();
  const int16_t age_before = r.Age();

  // Any change of year, forwards or back, ends the life before anything is counted: the game's
  // new-year death, kept on purpose (docs/fidelity.md).
  if (y != stored_year) return CauseNewYear;
  if (m == stored_month) {
    r.Age() = Low16(r.Age() + d - stored_day);
  } else {
    // The stored month's length stands for every month in between, also when going back.
    const int l = MonthLength(stored_month, stored_year);
    r.Age() = Low16(r.Age() + (l - stored_day) + d + l * (m - stored_month - 1));
  }
  r.ReckonYear() = Low16(y);
  r.ReckonMonth() = Low16(m);
  r.ReckonDay() = Low16(d);

  const int16_t days_gained = Low16(r.Age() - age_before);
  if (days_gained > 7) return CauseHunger;
  if (days_gained > 3) {
    r.Health() = Low16(r.Health() - 25);
    r.Weight() = Low16(r.Weight() - 15);
    r.Love() = Low16(r.Love() - 25);
  }
  if (days_gained > 1) {
    r.Health() = Low16(r.Health() - 15);
    r.Weight() = Low16(r.Weight() - 5);
    r.Love() = Low16(r.Love() - 10);
  }
  if (r.Health() <= 0) return CauseIllness;
  if (r.Love() <= 0) r.Love() = 0;
  if (r.Weight() <= 0) return CauseHunger;
  return std::nullopt;
}

}  // namespace kudlen
