#include "platform/window/x11_image.h"

#include <SDL_syswm.h>

#ifdef KUDLEN_X11_SHM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#endif

namespace kudlen::window {

#ifdef KUDLEN_X11_SHM

namespace {

// A global because Xlib hands an error handler no context of the caller's. `MakeImage` clears it
// just before each attach and reads it after the sync.
bool attach_failed = false;
int NoteAttachFailed(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// One channel of 8 bits into the bits of `mask` (8 of them or fewer, as true-colour visuals have).
uint32_t Channel(uint8_t value, unsigned long mask) {
  // The top bits of `value` are kept and moved to the mask's lowest set bit. With mask 0xF800 (5
  // bits from bit 11), 255 becomes 255 >> 3 = 31, then 31 << 11 = 0xF800. More than 8 bits would
  // make the shift count negative; `Open` turns such masks away.
  const int bits = std::popcount(mask);
  return uint32_t((uint64_t(value >> (8 - bits)) << std::countr_zero(mask)) & mask);
}

}  // namespace

// One shared-memory image, and how many of its parts the server has yet to copy.
struct SharedImage {
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  int pending = 0;
};

struct X11Image::State {
  Display* display = nullptr;  // our own connection
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  int completion = 0;  // the completion event's type
  SharedImage images[2];
  int drawn = 0;  // the image the present draws into

  ~State() {
    for (SharedImage& image : images) FreeImage(&image);
    if (gc) XFreeGC(display, gc);
    if (display) XCloseDisplay(display);
  }

  // The completions come in so far, counted off their images. The connection's only events are
  // the completions.
  void TakeCompletions() {
    XEvent event;
    while (XCheckTypedEvent(display, completion, &event)) {
      const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      for (SharedImage& each : images)
        if (each.image && each.shm.shmseg == done.shmseg && each.pending > 0) --each.pending;
    }
  }

  // Until `image`'s parts are all copied (the present before, from the other image, may still
  // be being copied meanwhile). Should the server say nothing for a tenth of a second, one round
  // trip: the server has then done every request before it, and sent the completion of every
  // part it copied; a part without one failed (an X error, which the error handler has had) and
  // is not read either.
  void WaitFor(SharedImage& image) {
    TakeCompletions();
    while (image.pending > 0) {
      pollfd answer{ConnectionNumber(display), POLLIN, 0};
      if (poll(&answer, 1, 100) == 0) {
        XSync(display, False);
        TakeCompletions();
        image.pending = 0;
      }
      TakeCompletions();
    }
  }

  void FreeImage(SharedImage* shared) {
    if (!shared->image) return;
    WaitFor(*shared);
    XShmDetach(display, &shared->shm);
    XSync(display, False);
    shared->image->data = nullptr;  // the shared segment's, let go below
    XDestroyImage(shared->image);
    shmdt(shared->shm.shmaddr);
    *shared = {};
  }

  bool MakeImage(SharedImage* shared, int w, int h) {
    XImage* image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr,
                                    &shared->shm, unsigned(w), unsigned(h));
    if (!image) return false;
    XShmSegmentInfo& shm = shared->shm;
    constexpr int kHostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool usable = image->bits_per_pixel == 32 && image->byte_order == kHostOrder;
    shm.shmid =
        usable ? shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * h, IPC_CREAT | 0600) : -1;
    if (shm.shmid < 0) {
      XDestroyImage(image);
      shm = {};
      return false;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = True;
    bool attached = false;
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
      // A display that does not share our memory (another machine's) refuses with an X error.
      XSync(display, False);
      attach_failed = false;
      auto* before = XSetErrorHandler(NoteAttachFailed);
      attached = XShmAttach(display, &shm) && (XSync(display, False), !attach_failed);
      XSetErrorHandler(before);
    }
    shmctl(shm.shmid, IPC_RMID, nullptr);  // freed once both sides let go
    if (!attached) {
      if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
      XDestroyImage(image);
      shm = {};
      return false;
    }
    shared->image = image;
    return true;
  }

  bool MakeImages(int w, int h) {
    for (SharedImage& image : images) FreeImage(&image);
    drawn = 0;
    if (MakeImage(&images[0], w, h) && MakeImage(&images[1], w, h)) return true;
    for (SharedImage& image : images) FreeImage(&image);
    return false;
  }
};

bool X11WindowSize(SDL_Window* window, int* w, int* h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  // Asks the server itself, at the cost of a round trip. On false, `*w` and `*h` are left
  // untouched.
  if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height,
                    &border, &depth))
    return false;
  *w = int(width);
  *h = int(height);
  return true;
}

X11Image::X11Image() = default;
X11Image::~X11Image() { Close(); }

bool X11Image::Open(SDL_Window* window) {
  Close();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* sdl_display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(sdl_display, info.info.x11.window, &attributes)) return false;
  // Pixels as red, green and blue bits, as SDL's own framebuffer takes them (Xvfb's windows are
  // DirectColor with the identity map).
  const int kind = attributes.visual->c_class;
  if ((kind != TrueColor && kind != DirectColor) || attributes.depth < 15) return false;
  for (unsigned long mask :
       {attributes.visual->red_mask, attributes.visual->green_mask, attributes.visual->blue_mask})
    if (mask == 0 || std::popcount(mask) > 8) return false;
  // The same display as SDL's, by the name SDL opened.
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(DisplayString(sdl_display));
  if (!state->display || !XShmQueryExtension(state->display)) return false;
  state->completion = XShmGetEventBase(state->display) + ShmCompletion;
  state->window = info.info.x11.window;
  state->visual = attributes.visual;
  state->depth = attributes.depth;
  // First images tell whether the display takes ours at all.
  if (!state->MakeImages(attributes.width, attributes.height)) return false;
  // No graphics exposures (as SDL's own framebuffer has it): the server has no exposed parts to
  // work out for a put.
  XGCValues values{};
  values.graphics_exposures = False;
  state->gc = XCreateGC(state->display, state->window, GCGraphicsExposures, &values);
  state_ = std::move(state);
  return true;
}

void X11Image::Close() { state_.reset(); }

bool X11Image::is_open() const { return state_ != nullptr; }

bool X11Image::Fit(int w, int h, bool* renewed) {
  *renewed = false;
  if (!state_) return false;
  const XImage* image = state_->images[0].image;
  if (image && image->width == w && image->height == h) {
    state_->WaitFor(state_->images[state_->drawn]);
    return true;
  }
  *renewed = true;
  return state_->MakeImages(w, h);
}

uint8_t* X11Image::pixels() const {
  return reinterpret_cast<uint8_t*>(state_->images[state_->drawn].image->data);
}
int X11Image::pitch() const { return state_->images[state_->drawn].image->bytes_per_line; }
int X11Image::width() const { return state_->images[state_->drawn].image->width; }
int X11Image::height() const { return state_->images[state_->drawn].image->height; }

// With masks 0xFF0000, 0xFF00 and 0xFF, the colour (0x12, 0x34, 0x56) gives 0x123456. Bits outside
// the three masks stay 0.
uint32_t X11Image::Map(Rgb colour) const {
  const Visual* v = state_->visual;
  return Channel(colour.r, v->red_mask) | Channel(colour.g, v->green_mask) |
         Channel(colour.b, v->blue_mask);
}

void X11Image::Put(int x, int y, int w, int h) {
  SharedImage& shared = state_->images[state_->drawn];
  // True: the server sends the part's completion once it has copied it.
  XShmPutImage(state_->display, state_->window, state_->gc, shared.image, x, y, x, y, unsigned(w),
               unsigned(h), True);
  ++shared.pending;
  XFlush(state_->display);  // the server starts on this part now
}

void X11Image::Flip() {
  if (state_) state_->drawn ^= 1;
}

#else  // no X11 headers at build time: the window's SDL framebuffer everywhere

bool X11WindowSize(SDL_Window*, int*, int*) { return false; }
struct X11Image::State {};
X11Image::X11Image() = default;
X11Image::~X11Image() = default;
bool X11Image::Open(SDL_Window*) { return false; }
void X11Image::Close() {}
bool X11Image::is_open() const { return false; }
bool X11Image::Fit(int, int, bool*) { return false; }
uint8_t* X11Image::pixels() const { return nullptr; }
int X11Image::pitch() const { return 0; }
int X11Image::width() const { return 0; }
int X11Image::height() const { return 0; }
uint32_t X11Image::Map(Rgb) const { return 0; }
void X11Image::Put(int, int, int, int) {}
void X11Image::Flip() {}

#endif

}  // namespace kudlen::window
