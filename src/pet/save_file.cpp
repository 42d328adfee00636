#include "pet/save_file.h"

#include <strings.h>
#include <sys/stat.h>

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

bool IsSaveFile(const std::string& path) {
  struct stat it, save, here, its_dir;
  const std::string save_path = ResolveName(".", kFileName);
  if (stat(path.c_str(), &it) == 0)
    return stat(save_path.c_str(), &save) == 0 && it.st_dev == save.st_dev &&
           it.st_ino == save.st_ino;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return strcasecmp(base.c_str(), kFileName) == 0 && stat(".", &here) == 0 &&
         stat(dir.c_str(), &its_dir) == 0 && here.st_dev == its_dir.st_dev &&
         here.st_ino == its_dir.st_ino;
}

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
