#include "status/desktop/saved_pet_file.h"

#include <cerrno>

#include "pet/save_check.h"
#include "pet/save_file.h"

namespace kudlen::status {

std::optional<PetRecord> ReadSavedPet(const std::string& game_folder, std::string* why_none) {
  const std::string folder = game_folder.empty() ? "." : game_folder;
  const SavedBytes saved = ReadSaveFile(folder);
  const BoundedRead& read = saved.read;
  if (!read.found && (read.error == ENOENT || read.error == ENOTDIR)) {
    *why_none = "No pet: there is no save file " + std::string(kSaveFileName) + " in " + folder +
                ", so the next start greets a new one.";
    return std::nullopt;
  }
  if (!read.found && read.error == 0) {
    *why_none = "No pet: " + saved.path +
                " is not a file (a folder, a FIFO or a device), and the game takes it for no save.";
    return std::nullopt;
  }
  if (!read.found) {
    *why_none = "The save file " + saved.path + " cannot be read: " + read.Why() + ".";
    return std::nullopt;
  }
  if (Result<> checked = CheckSaveFile(read.bytes, SaveCheck::kAsLoaded); !checked) {
    *why_none =
        "The save file " + saved.path + " holds no pet the game loads: " + checked.reason() + ".";
    return std::nullopt;
  }
  return PetRecordFromBytes(std::span<const uint8_t>(read.bytes).first<kSaveFileBytes>());
}

}  // namespace kudlen::status
