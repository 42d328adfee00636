#include "pet/save_file.h"

#include "files/word_files.h"

namespace kudlen {

// The search and the write at creation name the file "Kudlen.dat", the load, the save, the
// erase and the removal "kudlen.dat"; names ignore letter case, so both reach one file.
constexpr const char* kSearchName = "Kudlen.dat";
constexpr const char* kFileName = kSaveFileName;

SavedBytes ReadSaveFile(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  SavedBytes saved;
  saved.path = (dir == "." ? "" : dir + "/") + ResolveName(dir, kFileName);
  saved.read = ReadBounded(saved.path, kSaveFileBytes);
  return saved;
}

bool FindSaveFile(Services& io) { return !SearchFile(kSearchName, io.EnvValue("PATH")).empty(); }

void LoadPetRecord(PetRecord& record) {
  WordFile f = WordFile::Open(kFileName);
  for (int k = 1; k <= PetRecord::kSlots; ++k) record.Slot(k) = f.ReadWord();
  f.Close();
}

void WritePetRecord(const PetRecord& record, std::string_view name) {
  WordFile f = WordFile::Create(name);
  for (int k = 1; k <= PetRecord::kSlots; ++k) f.WriteWord(record.Slot(k));
  f.Close();
}

void SavePetRecord(const PetRecord& record) { WritePetRecord(record, kFileName); }

void EraseSaveFile() { WordFile::Delete(kFileName); }

// The game on the PC made the file empty and then deleted it; a kill between the two left an
// empty save that stopped every later start. Here the file goes in one step.
void RemoveSaveFile() { WordFile::Remove(kFileName); }

}  // namespace kudlen
