/*
 * Gathers the protected names into an OutputRule, together with the run's game folder and start
 * folder, and turns that rule's answers into one-line refusals. Both folders come from the current
 * directory, so a rule has to be built before the run changes into its game folder.
 */
#include "frontend/game_outputs.h"

#include <unistd.h>

#include "base/game_files.h"
#include "frontend/game_folder.h"

namespace kudlen::frontend {

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

namespace {

OutputRule Protecting(const std::string& game_folder, bool diary) {
  char buffer[4096];
  const std::string start = getcwd(buffer, sizeof buffer) ? buffer : "";
  // A relative folder is joined to the start folder: "pets" from /home becomes /home/pets. When
  // getcwd fails it stays as given.
  const std::string game = game_folder.empty() || game_folder[0] == '/' || start.empty()
                               ? game_folder
                               : start + "/" + game_folder;
  std::vector<ProtectedFile> files = {{kSaveFileName, "the save file"}};
  for (const char* name : kDataFiles) files.push_back({name, "the data file " + std::string(name)});
  if (diary) files.push_back({kDiaryFileName, "the diary"});
  return OutputRule(game, start, std::move(files));
}

}  // namespace

OutputRule GameOutputRule(const std::string& game_folder) { return Protecting(game_folder, true); }

// The diary is left off its own list, or the rule would refuse the diary itself.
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

namespace kudlen::frontend {

std::string RefusedStandardOutput(const OutputRule& rule, const std::string& option) {
  // "-" has no path to compare, so the rule is asked about the open descriptor.
  if (const std::string over = rule.OpenRefusal(STDOUT_FILENO); !over.empty())
    return option + " -: standard output is " + over + ", which no output may replace";
  return "";
}

}  // namespace kudlen::frontend
