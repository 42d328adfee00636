/*
 * Draws a window's pixels through a shared-memory XImage that the X server copies from directly.
 * `Open` checks the visual and makes a first image, `Fit` remakes it when the size changes, and
 * the caller then writes through `pixels` and `pitch` with values from `Map`. `Put` queues a copy
 * and sets `pending`; `Wait` clears it with one round trip, and must come before pixels of a part
 * already put are written again. Without `KUDLEN_X11_SHM` the same methods are stubs, and `Open`
 * returns false.
 */
#include "platform/window/x11_image.h"

#include <SDL_syswm.h>

#ifdef KUDLEN_X11_SHM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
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

struct X11Image::State {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool pending = false;  // parts put and not yet waited for

  void FreeImage() {
    if (!image) return;
    // The server may still be reading the segment for parts already put, so they are finished
    // before anything is taken apart.
    Wait();
    XShmDetach(display, &shm);
    XSync(display, False);
    image->data = nullptr;  // the shared segment's, let go below
    XDestroyImage(image);
    shmdt(shm.shmaddr);
    image = nullptr;
    shm = {};
  }

  void Wait() {
    // With nothing put since the last wait, the round trip to the server is saved.
    if (!pending) return;
    XSync(display, False);
    pending = false;
  }

  bool MakeImage(int w, int h) {
    image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(w),
                            unsigned(h));
    if (!image) return false;
    constexpr int kHostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    // `Map` gives a `uint32_t` in the host's byte order, so its values can be stored as they are
    // only in an image of 32-bit pixels in that same order.
    const bool usable = image->bits_per_pixel == 32 && image->byte_order == kHostOrder;
    // Sized by `bytes_per_line`, not by `w * 4`, since rows may carry padding. An unusable format
    // gives -1 as a failed `shmget` does, so one branch cleans up after both.
    shm.shmid =
        usable ? shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * h, IPC_CREAT | 0600) : -1;
    if (shm.shmid < 0) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = True;
    bool attached = false;
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
      // A display that does not share our memory (another machine's) refuses with an X error.
      XSync(display, False);
      // The sync above has already delivered errors of earlier requests to the previous handler,
      // so what sets the flag from here on comes from the attach.
      attach_failed = false;
      auto* before = XSetErrorHandler(NoteAttachFailed);
      // `XShmAttach` only queues its request. The sync brings any refusal back while our handler
      // is still installed; without it the error would reach the restored handler and `attached`
      // would be wrong.
      attached = XShmAttach(display, &shm) && (XSync(display, False), !attach_failed);
      XSetErrorHandler(before);
    }
    shmctl(shm.shmid, IPC_RMID, nullptr);  // freed once both sides let go
    if (!attached) {
      if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
      XDestroyImage(image);
      image = nullptr;
      shm = {};
      return false;
    }
    return true;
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
  Display* display = info.info.x11.display;
  if (!XShmQueryExtension(display)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  // Pixels as red, green and blue bits, as SDL's own framebuffer takes them (Xvfb's windows are
  // DirectColor with the identity map).
  const int kind = attributes.visual->c_class;
  // Other visual classes look pixels up in a colour map, so red, green and blue bits could not be
  // written to them directly.
  if ((kind != TrueColor && kind != DirectColor) || attributes.depth < 15) return false;
  for (unsigned long mask :
       {attributes.visual->red_mask, attributes.visual->green_mask, attributes.visual->blue_mask})
    if (mask == 0 || std::popcount(mask) > 8) return false;
  state_ = std::make_unique<State>();
  state_->display = display;
  state_->window = info.info.x11.window;
  state_->visual = attributes.visual;
  state_->depth = attributes.depth;
  // A first image tells whether the display takes ours at all.
  if (!state_->MakeImage(attributes.width, attributes.height)) {
    // `MakeImage` has released its own pieces and no GC exists yet, so dropping the state is
    // enough.
    state_.reset();
    return false;
  }
  state_->gc = XCreateGC(display, state_->window, 0, nullptr);
  return true;
}

void X11Image::Close() {
  // Does nothing when already closed, so `Open` and the destructor can both call it. The display
  // belongs to SDL and is not closed here, but it must still be open, as the calls below use it.
  if (!state_) return;
  state_->FreeImage();
  if (state_->gc) XFreeGC(state_->display, state_->gc);
  state_.reset();
}

bool X11Image::is_open() const { return state_ != nullptr; }

bool X11Image::Fit(int w, int h, bool* renewed) {
  *renewed = false;
  if (!state_) return false;
  if (state_->image && state_->image->width == w && state_->image->height == h) return true;
  // Does nothing when an earlier `MakeImage` failed and left no image; the next `Fit` then simply
  // tries again. After a false return there is no image, so the accessors and `Put` must not be
  // used.
  state_->FreeImage();
  *renewed = true;
  return state_->MakeImage(w, h);
}

uint8_t* X11Image::pixels() const { return reinterpret_cast<uint8_t*>(state_->image->data); }
int X11Image::pitch() const { return state_->image->bytes_per_line; }
int X11Image::width() const { return state_->image->width; }
int X11Image::height() const { return state_->image->height; }

// With masks 0xFF0000, 0xFF00 and 0xFF, the colour (0x12, 0x34, 0x56) gives 0x123456. Bits outside
// the three masks stay 0.
uint32_t X11Image::Map(Rgb colour) const {
  const Visual* v = state_->visual;
  return Channel(colour.r, v->red_mask) | Channel(colour.g, v->green_mask) |
         Channel(colour.b, v->blue_mask);
}

void X11Image::Put(int x, int y, int w, int h) {
  // Source and destination share `x` and `y` because the image covers the whole window. The last
  // `False` asks for no completion event, which is why `Wait` relies on `XSync`.
  XShmPutImage(state_->display, state_->window, state_->gc, state_->image, x, y, x, y, unsigned(w),
               unsigned(h), False);
  XFlush(state_->display);  // the server starts on this part now, not at the next wait
  state_->pending = true;
}

void X11Image::Wait() {
  if (state_) state_->Wait();
}

#else  // no X11 headers at build time: the window's SDL framebuffer everywhere

bool X11WindowSize(SDL_Window*, int*, int*) { return false; }
// Defined though empty, because the `unique_ptr` destructor needs a complete type.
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
void X11Image::Wait() {}

#endif

}  // namespace kudlen::window
