#include "pet/absence_reckoning.h"

namespace kudlen {

// Placeholders until the reckoning lands.
int MonthLength(int, int) { return 31; }
LifeOutcome ReckonAbsence(PetRecord&, const Date&) { return std::nullopt; }

}  // namespace kudlen
