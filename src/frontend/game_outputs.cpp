#include "frontend/game_outputs.h"

#include <unistd.h>

#include "base/game_files.h"
#include "frontend/game_folder.h"

namespace kudlen::frontend {

namespace {

OutputRule Protecting(const std::string& game_folder, bool diary) {
  char buffer[4096];
  std::vector<std::string> folders;
  if (getcwd(buffer, sizeof buffer)) folders.push_back(buffer);
  if (!game_folder.empty())
    folders.push_back(game_folder[0] == '/' || folders.empty() ? game_folder
                                                               : folders[0] + "/" + game_folder);
  std::vector<ProtectedFile> files = {{kSaveFileName, "the save file"}};
  for (const char* name : kDataFiles) files.push_back({name, "the data file " + std::string(name)});
  if (diary) files.push_back({kDiaryFileName, "the diary"});
  return OutputRule(std::move(folders), std::move(files));
}

}  // namespace

OutputRule GameOutputRule(const std::string& game_folder) { return Protecting(game_folder, true); }

OutputRule DiaryOutputRule(const std::string& game_folder) {
  return Protecting(game_folder, false);
}

std::string RefusedOutput(const OutputRule& rule, const std::vector<AskedOutput>& outputs) {
  for (const AskedOutput& out : outputs) {
    if (out.path.empty()) continue;
    if (const std::string over = rule.Refusal(out.path); !over.empty())
      return out.option + " " + out.path + ": it is " + over + ", which no output may replace";
  }
  return "";
}

}  // namespace kudlen::frontend
