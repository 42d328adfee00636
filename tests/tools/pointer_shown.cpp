// Whether the mouse pointer shows: the cursor image the X server draws where the pointer is now,
// seen through XFixes. Prints "shown" (exit 0) or "hidden" (exit 3, a cursor with no opaque pixel).
// Usage: kudlen-pointer-shown (on $DISPLAY)
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  int event_base = 0, error_base = 0;
  if (!display || !XFixesQueryExtension(display, &event_base, &error_base)) {
    std::fprintf(stderr, "kudlen-pointer-shown: no display with XFixes\n");
    return 1;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) {
    std::fprintf(stderr, "kudlen-pointer-shown: no cursor image\n");
    return 1;
  }
  bool opaque = false;
  for (int i = 0; i < cursor->width * cursor->height && !opaque; ++i)
    opaque = (cursor->pixels[i] >> 24) != 0;  // ARGB
  XFree(cursor);
  XCloseDisplay(display);
  std::puts(opaque ? "shown" : "hidden");
  return opaque ? 0 : 3;
}
