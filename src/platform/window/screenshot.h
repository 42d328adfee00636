// PrintScreen: the picture the window shows, as a PNG of 640 x 480 in the game's 16 colours, into
// the folder `screenshots` of the game folder, named by the date and time it was taken.
#pragma once

#include <array>
#include <ctime>
#include <string>

#include "base/result.h"
#include "files/output_file.h"
#include "screen/display_driver.h"
#include "screen/screen.h"

namespace kudlen::window {

// Writes screenshots/kudlen-YYYY-MM-DD-HHMMSS.png under `folder` (the folder made when missing; a
// second shot within the same second gets -2, -3, ... before .png) and gives its path; fails,
// with the reason, when it cannot be written. The shot is written whole under `rule`,
// the rule of every output, or not at all.
Result<std::string> SaveScreenshot(const Screen::Pixels& pixels, const std::array<Rgb, 16>& palette,
                                   const std::string& folder, std::time_t now,
                                   const OutputRule& rule);

}  // namespace kudlen::window
