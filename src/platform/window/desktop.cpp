#include "platform/window/desktop.h"

#include <SDL.h>
#include <unistd.h>

// Built with X11 (the window's framebuffer image needs it too).
#ifdef KUDLEN_X11_SHM
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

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

#ifdef KUDLEN_X11_SHM
namespace {

// A property of `window` as a list of 32-bit values (longs, as Xlib gives them).
std::vector<unsigned long> Longs(Display* display, Window window, Atom property, Atom type) {
  Atom got_type;
  int format;
  unsigned long count, left;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &got_type, &format,
                         &count, &left, &data) == Success &&
      got_type == type && format == 32 && data) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

bool SameMachine(Display* display, Window window) {
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0) return true;
  XTextProperty machine;
  if (!XGetWMClientMachine(display, window, &machine)) return true;  // it does not say
  const bool same = machine.value && machine.format == 8 && std::strlen(host) == machine.nitems &&
                    std::memcmp(host, machine.value, machine.nitems) == 0;
  if (machine.value) XFree(machine.value);
  return same;
}

}  // namespace

bool BringWindowForward(int pid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  const std::vector<unsigned long> supported =
      Longs(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM);
  bool sent = false;
  if (std::find(supported.begin(), supported.end(), active) != supported.end()) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    for (unsigned long client :
         Longs(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW)) {
      const std::vector<unsigned long> owner = Longs(display, client, pid_atom, XA_CARDINAL);
      if (owner.size() != 1 || owner[0] != static_cast<unsigned long>(pid) ||
          !SameMachine(display, client))
        continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = client;
      event.xclient.message_type = active;
      event.xclient.format = 32;
      event.xclient.data.l[0] = 2;  // asked for by the player (a start from the desktop's menu)
      event.xclient.data.l[1] = CurrentTime;
      sent = XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                        &event) != 0;
      // Some window managers only give it the focus: it is also asked to go on top (a request
      // the window manager carries out, or not, as for any window).
      XRaiseWindow(display, client);
      break;
    }
  }
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}
#else
bool BringWindowForward(int) { return false; }
#endif

}  // namespace kudlen::window
