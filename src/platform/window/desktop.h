// What a desktop shows of the game besides its window's picture: the window's icon, and a
// one-line message in a box of its own for a player who started the game from a menu or a file
// manager, where nobody reads the terminal.
#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kudlen::window {

struct WindowIcon {
  int size = 0;                // square, in pixels; 0: no icon
  std::vector<uint32_t> argb;  // size x size, row by row
};

void SetWindowIcon(SDL_Window* window, const WindowIcon& icon);

// Shows `message` in a simple message box titled Kudlen when none of the standard streams is a
// terminal (a desktop menu or a file manager started the game) and a display can be had.
void TellDesktopPlayer(const std::string& message);

}  // namespace kudlen::window
