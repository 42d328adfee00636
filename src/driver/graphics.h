// Starting and closing the graphics.
#pragma once

#include <optional>
#include <string>

#include "base/game_files.h"
#include "platform/services.h"
#include "screen/screen.h"
#include "screen/stroke_font.h"

namespace kudlen {

// How a start of the graphics went.
enum class GraphResult {
  kOk,
  kDriverNotFound,  // no EGAVGA.BGI in the current directory
  kInvalidDriver,   // EGAVGA.BGI is not a display driver file
  kNoDisplay,       // the platform has no display to show the screen on
};

// The graphics start, which reads the two data files (the screen reads no file): loads EGAVGA.BGI
// from the current directory, opens the display with its palette and hands the
// screen the stroked font of LITT.CHR (the screen goes without when that file is missing or not
// a font). Anything but kOk leaves the screen untouched and `reason` (when given) telling why,
// in a few words for the player.
GraphResult InitGraph(Screen& screen, Services& io, std::string* reason = nullptr);
void CloseGraph(Services& io);

// The stroked font LITT.CHR of the folder `dir`, its name in any letter case; nullopt when it is
// missing, unreadable or not a font.
std::optional<StrokeFont> LoadFontFile(const std::string& dir);

}  // namespace kudlen
