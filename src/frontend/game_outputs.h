// The one rule for every file the programs write on request (--record, --screenshot, --shots,
// --tones, --fault-trace, KUDLEN_TONE_LOG, the PrintScreen folder): never over the save file or a
// data file, wherever it lies (by name, in any letter case), nor over another name of the save or a
// data file of the current directory or of the game folder the run plays in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "files/output_file.h"

namespace kudlen::frontend {

// A path made absolute against the current directory: the outputs are named before the game
// enters its folder.
std::string Absolute(const std::string& path);

// The rule for a run in `game_folder` started in the current directory: never over the save, the
// data files or the diary.
OutputRule GameOutputRule(const std::string& game_folder);
// The rule for the diary itself: never over the save or the data files.
OutputRule DiaryOutputRule(const std::string& game_folder);

// An output a run is asked for: the option or variable that names it, and its path.
struct AskedOutput {
  std::string option;  // "--record", "KUDLEN_TONE_LOG"
  std::string path;
};

// Empty when the rule lets every output be written; else the one line that refuses the first
// that it does not ("--record kudlen.dat: it is the save file in /x, which no output may
// replace"). Checked before anything is written.
std::string RefusedOutput(const OutputRule& rule, const std::vector<AskedOutput>& outputs);

// The same for an output written to standard output ("-"): the one line when standard output is
// open on the save or a data file ("kudlen --calendar - 1<> kudlen.dat"), else empty.
std::string RefusedStandardOutput(const OutputRule& rule, const std::string& option);

}  // namespace kudlen::frontend
