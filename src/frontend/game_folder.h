// The game folder: the directory the game plays in, chosen before it starts. The game itself
// reads its two data files and its save file from its current directory, as it did on the PC;
// this picks that directory and, for the player's own folder, puts the data files there.
#pragma once

#include <optional>
#include <string>

#include "base/game_files.h"
#include "base/result.h"
#include "files/folder_lock.h"

namespace kudlen::frontend {

// Why a folder was chosen.
enum class FolderReason {
  kDirOption,      // --dir DIR
  kCurrentFolder,  // the current directory holds the driver file
  kPlayerFolder,   // $XDG_DATA_HOME/kudlen (by default ~/.local/share/kudlen)
};

struct GameFolder {
  std::string path;
  FolderReason reason;
};

// The folder the program lives in (symbolic links followed), or empty when unknown.
std::string ProgramDirectory();

// Where the installed data files are: PROGRAM_DIR/../share/kudlen (beside the program's games/
// or bin/ folder), then PROGRAM_DIR itself (a build tree), then `built_in` (the prefix the program
// was built for). The first that holds the driver file, or empty.
std::string FindDataDirectory(const std::string& program_dir, const std::string& built_in);

// The player's own folder, from XDG_DATA_HOME (when absolute) or else HOME; empty when neither
// gives one.
std::string PlayerFolder();

// The folder to play in: `dir` when given; else the current directory when it holds the driver
// file; else the player's own folder. Empty path when there is none (no HOME).
GameFolder ChooseGameFolder(const std::optional<std::string>& dir);

// When a data file of the folder is replaced by the installed one.
enum class Refresh {
  kWhenDifferent,  // whenever it differs in size or in any byte (the player's own folder)
  kWhenMissing,    // only when the folder has none (a folder set up for kudlen-replay --play)
};

// Makes `folder` (and its parents) when it is missing, and copies each data file from
// `data_dir` into it as `refresh` says, through a temporary file and a rename (so that the
// folder holds the old copy or the new one, whole, at every moment). Nothing else in the folder
// is touched: not the save file, not other files. Fails with the reason when the folder cannot
// be made; a data file that cannot be copied is skipped, and the value names it (empty when every
// one is in place).
Result<std::string> StockFolder(const std::string& folder, const std::string& data_dir,
                                Refresh refresh);

// Removes what copies of the data files that were killed half way (a first start's, a --play's)
// left in `folder`; every start does this once it holds the folder's lock.
void SweepDataFileCopies(const std::string& folder);

// Enters `folder`: makes it first when it is the player's own folder, takes its lock (`lock`
// holds it for the rest of the run), then stocks the player's own folder from the installed data
// files (found from the program's own place or else `built_in`). Fails with the one-line reason,
// among them that Kudlen is already running there; then no file of the folder was touched. The
// value names what went wrong without stopping the game (a data file that could not be
// refreshed, a lock the folder does not take), empty when nothing did.
Result<std::string> EnterGameFolder(const GameFolder& folder, const std::string& built_in,
                                    FolderLock* lock);

// Why a folder was chosen, in a few words.
const char* ReasonText(FolderReason reason);

}  // namespace kudlen::frontend
