// The save file "kudlen.dat" in the current directory: the 31 slots of the pet record in slot
// order, two bytes each, low byte first, no header. Every failed file operation stops the
// program with the run-time stop report.
#pragma once

#include <string>
#include <string_view>

#include "base/game_files.h"
#include "files/bounded_read.h"
#include "pet/pet_record.h"
#include "platform/services.h"

namespace kudlen {

// The save file of `folder` as a reader beside the game finds it (the status report, kudlen-replay
// --play, a recording's start): looked up as the game looks it up (any letter case, a regular file
// before an entry of another kind) and read as the game reads it, its first 62 bytes at most, from
// a regular file only, without blocking. `path` is the entry looked at.
struct SavedBytes {
  std::string path;
  BoundedRead read;
};
SavedBytes ReadSaveFile(const std::string& folder);

// Looks for "Kudlen.dat" in the current directory, then along PATH.
bool FindSaveFile(Services& io);
void LoadPetRecord(PetRecord& record);
void WritePetRecord(const PetRecord& record, std::string_view name);
void SavePetRecord(const PetRecord& record);
// N in the menu: the file is deleted.
void EraseSaveFile();
// A death: the file is checked as its creation would be, then deleted in one step (so that it is
// whole or gone at every moment); a file already gone counts as removed.
void RemoveSaveFile();

}  // namespace kudlen
