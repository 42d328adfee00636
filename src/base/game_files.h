// The names of the game folder's files, as the game, its front ends and its tools give them (the
// game finds each under any letter case, as the DOS file system did), and the name of the game's
// own folder (the player's $XDG_DATA_HOME/kudlen, the installed share/kudlen, the browser's
// /kudlen).
#pragma once

#include <array>

namespace kudlen {

inline constexpr const char* kSaveFileName = "kudlen.dat";
inline constexpr const char* kDriverFileName = "EGAVGA.BGI";
inline constexpr const char* kFontFileName = "LITT.CHR";
// The data files beside the save file, as they are installed.
inline constexpr std::array<const char*, 2> kDataFiles = {kDriverFileName, kFontFileName};

inline constexpr const char* kGameFolderName = "kudlen";
// The diary of the games, beside the save (never read by the game).
inline constexpr const char* kDiaryFileName = "kudlen-diary.csv";

}  // namespace kudlen
