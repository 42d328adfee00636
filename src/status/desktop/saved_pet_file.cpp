#include "status/desktop/saved_pet_file.h"

#include <fstream>
#include <iterator>

#include "files/word_files.h"
#include "pet/save_check.h"
#include "pet/save_file.h"

namespace kudlen::status {

Result<PetRecord> ReadSavedPet(const std::string& game_folder) {
  const std::string folder = game_folder.empty() ? "." : game_folder;
  const std::string name = folder + "/" + ResolveName(folder, kSaveFileName);
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    return Failure{"No pet: there is no save file " + std::string(kSaveFileName) + " in " + folder +
                   ", so the next start greets a new one."};
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::span<const uint8_t> saved(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size());
  if (Result<> checked = CheckSaveFile(saved, SaveCheck::kAsLoaded); !checked) {
    return Failure{"The save file " + name + " holds no pet the game loads: " + checked.reason() +
                   "."};
  }
  return PetRecordFromBytes(saved.first<kSaveFileBytes>());
}

}  // namespace kudlen::status
