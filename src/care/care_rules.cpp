#include "care/care_rules.h"

namespace kudlen {

// Placeholder until the care rules land.
LifeOutcome ApplyCareRule(PetRecord&, CareAction, const Date&, int) { return std::nullopt; }

}  // namespace kudlen
