/*
 * Reads the save in a fixed order of checks, so that each way of having no usable pet gets its own
 * message: no file in the folder, something there that is not a file, a read error, contents that
 * fail the check. Only bytes that pass all of these are turned into a record.
 */
#include "status/desktop/saved_pet_file.h"

#include <cerrno>

#include "files/environment.h"
#include "files/word_files.h"
#include "pet/save_check.h"
#include "pet/save_file.h"

namespace kudlen::status {

Result<PetRecord> ReadSavedPet(const std::string& game_folder) {
  // An empty folder means the current one, which also gives the messages below a place to name.
  const std::string folder = game_folder.empty() ? "." : game_folder;
  const SavedBytes saved = ReadSaveFile(folder);
  const BoundedRead& read = saved.read;
  if (!read.found && (read.error == ENOENT || read.error == ENOTDIR)) {
    // The game looks for its save along PATH too, and then loads it from its own folder only.
    if (const std::optional<std::string> path = LookupEnv("PATH")) {
      if (const std::string found = SearchList(kSaveFileName, *path, folder); !found.empty())
        return Failure{"No pet the game can load: there is no save file " +
                       std::string(kSaveFileName) + " in " + folder +
                       ", but the game's search along PATH finds " + found +
                       ", so every start stops with \"" + StopReport(2, FileOp::kOpen) +
                       "\" until a save lies in " + folder + " or that file is gone."};
    }
    return Failure{"No pet: there is no save file " + std::string(kSaveFileName) + " in " + folder +
                   ", so the next start greets a new one."};
  }
  if (!read.found && read.error == 0) {
    return Failure{
        "No pet: " + saved.path +
        " is not a file (a folder, a FIFO or a device), and the game takes it for no save."};
  }
  // What is left here is a real read error: the missing file and the non-file (error 0) have
  // returned above, so this test must stay after both.
  if (!read.found) {
    return Failure{"The save file " + saved.path + " cannot be read: " + read.Why() + "."};
  }
  // This must come before the conversion below, since first<kSaveFileBytes>() requires that many
  // bytes to be there.
  if (Result<> checked = CheckSaveFile(read.bytes, SaveCheck::kAsLoaded); !checked) {
    return Failure{"The save file " + saved.path +
                   " holds no pet the game loads: " + checked.reason() + "."};
  }
  return PetRecordFromBytes(std::span<const uint8_t>(read.bytes).first<kSaveFileBytes>());
}

}  // namespace kudlen::status
