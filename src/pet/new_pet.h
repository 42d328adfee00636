// A new puppy: the greeting, the placeholder save file, the starting values.
#pragma once

#include "pet/pet_record.h"
#include "platform/services.h"

namespace kudlen {

// Greets the player below the garden and waits 12 s.
void ShowGreeting(Platform& p);
// Writes the placeholder save file, sets the starting values, completes the greeting, waits 25 s.
// The values reach the file only at the first Esc; a first game ended otherwise leaves the
// placeholder, whose pet dies at the next start (docs/fidelity.md).
void StartNewPet(Platform& p, PetRecord& record);

}  // namespace kudlen
