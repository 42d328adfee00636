// The save file "kudlen.dat" in the current directory: the 31 slots of the pet record in slot
// order, two bytes each, low byte first, no header. Every failed file operation stops the
// program with the run-time stop report.
#pragma once

#include <string_view>

#include "pet/pet_record.h"
#include "platform/services.h"

namespace kudlen {

// The save file's name as the load, the save and the erase give it.
inline constexpr const char* kSaveFileName = "kudlen.dat";

// Looks for "Kudlen.dat" in the current directory, then along PATH.
bool FindSaveFile(Services& io);
void LoadPetRecord(PetRecord& record);
void WritePetRecord(const PetRecord& record, std::string_view name);
void SavePetRecord(const PetRecord& record);
// N in the menu: the file is deleted.
void EraseSaveFile();
// A death: the file is created empty (so that it is there whatever the state before), then deleted.
void RemoveSaveFile();

}  // namespace kudlen
