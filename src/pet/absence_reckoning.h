// The reckoning of the days since the last start: ages the pet by the calendar, punishes an
// absence of more than one day and can end the life.
#pragma once

#include "base/date_time.h"
#include "pet/pet_record.h"

namespace kudlen {

// Days in month m of year y by the game's own rule: odd months 31, February 28 or 29 (y mod 4),
// other even months 30. So August counts 30, September 31, October 30, November 31, December 30.
// The game's own calendar, kept on purpose (docs/fidelity.md).
int MonthLength(int month, int year);

// Reckons the loaded record against today's date.
LifeOutcome ReckonAbsence(PetRecord& record, const Date& today);

}  // namespace kudlen
