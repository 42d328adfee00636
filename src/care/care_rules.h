// What each care action does to love, health and weight, by the hour and the day's uses.
#pragma once

#include "base/date_time.h"
#include "pet/pet_record.h"

namespace kudlen {

// Applies the care rule of `action` on `today` at `hour` (0-23) to the record.
LifeOutcome ApplyCareRule(PetRecord& record, CareAction action, const Date& today, int hour);

}  // namespace kudlen
