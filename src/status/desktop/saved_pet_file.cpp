#include "status/desktop/saved_pet_file.h"

#include <fstream>
#include <iterator>

#include "files/word_files.h"
#include "pet/save_check.h"
#include "pet/save_file.h"

namespace kudlen::status {

std::optional<PetRecord> ReadSavedPet(const std::string& game_folder, std::string* why_none) {
  const std::string folder = game_folder.empty() ? "." : game_folder;
  const std::string name = folder + "/" + ResolveName(folder, kSaveFileName);
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    *why_none = "No pet: there is no save file " + std::string(kSaveFileName) + " in " + folder +
                ", so the next start greets a new one.";
    return std::nullopt;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::span<const uint8_t> saved(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size());
  if (std::string fault = SaveFileFault(saved, SaveCheck::kAsLoaded); !fault.empty()) {
    *why_none = "The save file " + name + " holds no pet the game loads: " + fault + ".";
    return std::nullopt;
  }
  return PetRecordFromBytes(saved.first<kSaveFileBytes>());
}

}  // namespace kudlen::status
