// A new puppy: the placeholder save file and the starting values (driver/screens.h greets it).
#pragma once

#include "pet/pet_record.h"
#include "platform/services.h"

namespace kudlen {

// Writes the placeholder save file and sets the starting values, each action's log dated as the
// clock reads at its turn. The values reach the file only at the first Esc; a first game ended
// otherwise leaves the placeholder, whose pet dies at the next start (docs/fidelity.md).
void StartNewPet(Services& io, PetRecord& record);

}  // namespace kudlen
