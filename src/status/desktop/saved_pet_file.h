// The save file read for the status report, the calendar and the reminder: on the desktop only
// (the browser hands the report the bytes it keeps).
#pragma once

#include <string>

#include "base/result.h"
#include "pet/pet_record.h"

namespace kudlen::status {

// Reads the save file of the game folder `folder` without writing or locking it. Fails, with the
// reason, when there is none or it is too short to load.
Result<PetRecord> ReadSavedPet(const std::string& folder);

}  // namespace kudlen::status
