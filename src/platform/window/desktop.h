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

// Brings the window of process `pid` to the front, as a click on it in a task bar does: on X11,
// asks the window manager (_NET_ACTIVE_WINDOW) to activate the window whose _NET_WM_PID is `pid`,
// on its desktop. False where that cannot be asked: no X display, no window manager that takes
// the request, no such window.
bool BringWindowForward(int pid);

}  // namespace kudlen::window
