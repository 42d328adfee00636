#include "status/desktop/saved_pet_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "files/word_files.h"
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
  if (bytes.size() < kSaveFileBytes) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "The save file %s holds %zu bytes, not 62: the game stops loading it "
                  "(run-time error 100).",
                  name.c_str(), bytes.size());
    *why_none = text;
    return std::nullopt;
  }
  return PetRecordFromBytes(std::span<const uint8_t, kSaveFileBytes>(
      reinterpret_cast<const uint8_t*>(bytes.data()), kSaveFileBytes));
}

}  // namespace kudlen::status
