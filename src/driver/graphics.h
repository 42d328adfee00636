// Starting and closing the graphics.
#pragma once

#include <string>

#include "screen/screen.h"
#include "platform/services.h"

namespace kudlen {

constexpr const char* kDriverFileName = "EGAVGA.BGI";

// Loads EGAVGA.BGI from the current directory and opens the display. Gives 0 on success (the
// GraphResult); a negative number when the driver file is missing or invalid or there is no
// display. `why` tells which, for a front end's message.
int InitGraph(Screen& screen, Services& io, std::string* why = nullptr);
void CloseGraph(Services& io);

}  // namespace kudlen
