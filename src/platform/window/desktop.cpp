/*
 * Gives the window its icon and tells a player without a terminal what went wrong, both through
 * SDL.
 */
#include "platform/window/desktop.h"

#include <SDL.h>
#include <unistd.h>

namespace kudlen::window {

void SetWindowIcon(SDL_Window* window, const WindowIcon& icon) {
  if (!window || icon.size <= 0) return;
  // The surface borrows the icon's pixels instead of copying them, so argb must hold size x size
  // values.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.argb.data()), icon.size,
                                         icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

void TellDesktopPlayer(const std::string& message) {
  if (message.empty() || isatty(0) || isatty(1) || isatty(2)) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kudlen", message.c_str(), nullptr);
}

}  // namespace kudlen::window
