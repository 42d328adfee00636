// The window build's services, the window's thread's side: SDL's window and events, the keys and
// the close button, the pictures shown at the display's pace, the sound device, the screenshot
// and a lost display.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/window/quiet_stderr.h"
#include "platform/window/screenshot.h"
#include "platform/window/window_services.h"

namespace kudlen::window {
namespace {

// With no display at all SDL quietly falls back to drawing nowhere; unless the player chose such
// a driver, that is no display.
bool DrawsNowhere(const char* driver) {
  if (!driver) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return false;
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Without a runtime directory (or a socket path of its own) no Wayland compositor can be reached;
// trying anyway only makes libwayland print a complaint. Then SDL tries its other drivers.
void SkipUnreachableWayland() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* socket = std::getenv("WAYLAND_DISPLAY");
  if ((asked && *asked) || (runtime && *runtime) || (socket && *socket == '/')) return;
  std::string others;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "wayland") continue;
    others += (others.empty() ? "" : ",") + name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

}  // namespace

void WindowServices::WindowLoop() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      window_wake_.wait(lock, [this] { return requests_ & (kOpen | kDone); });
      if (requests_ & kDone) return;
      requests_ &= ~kOpen;
    }
    speaker_tried_ = false;
    const bool ok = OpenWindow();
    {
      std::lock_guard lock(mutex_);
      speaker_ready_ = !ok;
      open_answered_ = true;
      open_ok_ = ok;
      events_running_ = ok;
    }
    game_wake_.notify_all();
    if (ok) RunWindow();
  }
}

bool WindowServices::OpenWindow() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and SIGTERM are the game's own
  // A pet waits on its menu for hours: the screen may blank and lock as it would for any other
  // window (and not asking the session's bus to keep it on saves a few milliseconds of start).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The game reads keys, never text: Xlib's input method need not parse the locale's whole
  // table of compose sequences (about 15 ms of every start here), unless the player names one.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  SkipUnreachableWayland();
  std::string error;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
  } else if (DrawsNowhere(SDL_GetCurrentVideoDriver())) {
    error = std::string("SDL found only its \"") + SDL_GetCurrentVideoDriver() + "\" video driver";
  } else if (Result<> opened = video_.Open(options_.video); !opened) {
    error = "cannot open the window: " + opened.reason();
  }
  if (!error.empty()) {
    SDL_Quit();
    std::lock_guard lock(mutex_);
    display_error_ = error;
    return false;
  }
  SDL_StopTextInput();
  WatchForDisplayLoss();
  {
    std::lock_guard lock(mutex_);
    refresh_hz_ = video_.refresh_hz();
  }
  return true;
}

void WindowServices::OpenSpeaker() {
  if (!options_.mute && options_.speaker.volume > 0) {
    std::string why;
    {
      QuietStderr quiet;  // the audio libraries' own complaints; SDL's reason is enough
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
      } else if (Result<> opened = speaker_.Open(); !opened) {
        why = opened.reason();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
    if (!speaker_.open()) std::fprintf(stderr, "kudlen: playing without sound: %s\n", why.c_str());
  }
  {
    std::lock_guard lock(mutex_);
    speaker_ready_ = true;
  }
  game_wake_.notify_all();
}

// Pictures reach the display at most once a display frame: one that comes sooner waits for the
// frame's end, and only the latest of those waiting is shown.
void WindowServices::RunWindow() {
  TimePoint next_frame{};
  for (;;) {
    std::optional<TimePoint> wake = video_.pointer_hides_at();
    {
      std::lock_guard lock(mutex_);
      if (handed_new_) wake = wake ? std::min(*wake, next_frame) : next_frame;
    }
    SDL_Event event;
    int got;
    if (wake) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - Now()).count();
      got = SDL_WaitEventTimeout(&event, int(std::clamp<int64_t>(wait, 0, 1000)));
    } else {
      got = SDL_WaitEvent(&event);
    }
    repaint_ = false;
    if (got) {
      do {
        Handle(event);
      } while (SDL_PollEvent(&event));
    }
    video_.HideIdlePointer();
    unsigned requests;
    bool picture = false;
    {
      std::lock_guard lock(mutex_);
      requests = requests_;
      requests_ &= ~(kFrame | kClose | kSpeaker);
      wake_sent_ = false;
      if (handed_new_ && Now() >= next_frame) {
        std::swap(handed_, shown_);
        handed_new_ = false;
        picture = true;
      }
    }
    if (const std::string title = Title(); title != title_ && video_.SetTitle(title)) {
      title_ = title;
    }
    if (picture) {
      video_.Show(*shown_, palette_);
      next_frame = Now() + FrameInterval(refresh_hz_);
    } else if (repaint_) {
      video_.Repaint();
    }
    if (picture || repaint_) {
      std::lock_guard lock(mutex_);
      if (picture && !first_shown_) first_shown_ = Now();
      presents_ = video_.presents();
    }
    if ((picture || (requests & kSpeaker)) && !speaker_tried_) {
      speaker_tried_ = true;
      OpenSpeaker();
      // Gamepads are welcome but not needed: without SDL's game controllers there are none.
      // Started after the first picture too, as looking for them takes its time.
      SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (requests & (kClose | kDone)) {
      CloseWindow();
      return;
    }
  }
}

void WindowServices::CloseWindow() {
  if (!speaker_tried_) {
    speaker_tried_ = true;
    OpenSpeaker();  // a game that shows nothing may still sound: it needs its speaker all the same
  }
  gamepads_.CloseAll();
  speaker_.Close();
  video_.Close();
  title_.clear();  // a window opened again starts with the plain title
  {
    std::lock_guard lock(mutex_);
    events_running_ = false;
    wake_sent_ = false;
    window_closed_ = true;
  }
  SDL_Quit();
  game_wake_.notify_all();
}

std::string WindowServices::Title() const {
  std::lock_guard lock(mutex_);
  if (state_ == GameState::kAwaitingStart) return "Kudlen - press a key";
  if (state_ == GameState::kLeaving) return "Kudlen - saving and leaving";
  // Keys pressed while the game draws wait in the buffer until it reads them, one a menu pass.
  const size_t waiting = in_key_wait_ ? 0 : keys_.waiting();
  if (waiting == 1) return "Kudlen - 1 key waiting";
  if (waiting > 1) return "Kudlen - " + std::to_string(waiting) + " keys waiting";
  return "Kudlen";
}

void WindowServices::PressKey(const KeyPress& key) {
  if (key.kind == KeyPress::kBreak) {
    keys_.Break();
  } else if (key.kind == KeyPress::kCodes) {
    keys_.Press(key.codes);
  } else {
    return;
  }
  if (options_.key_listener) options_.key_listener(key);
}

// The picture the window shows, into the game folder (the current directory); the game never sees
// the key. Its whole path is printed, one a player can open from wherever the game was started.
void WindowServices::TakeScreenshot() {
  std::error_code no_folder;
  std::string folder = std::filesystem::current_path(no_folder).string();
  if (no_folder || folder.empty()) folder = ".";
  if (Result<std::string> path =
          SaveScreenshot(*shown_, palette_, folder, std::time(nullptr), options_.outputs)) {
    std::fprintf(stderr, "kudlen: screenshot %s\n", path->c_str());
  } else {
    std::fprintf(stderr, "kudlen: no screenshot: %s\n", path.reason().c_str());
  }
}

// Xlib ends the program when the connection to the X server breaks, and its handler of that
// must not return. The game is told to close, as by the close button, so that it saves a whole
// pet; the program then ends here with the game's exit code.
namespace {
WindowServices* watched = nullptr;
using IoErrorHandler = int (*)(void*);
IoErrorHandler (*set_io_error_handler)(IoErrorHandler) = nullptr;
IoErrorHandler handler_before = nullptr;
}  // namespace

int DisplayLost(void*) { watched->LoseDisplay(); }

void WindowServices::WatchForDisplayLoss() {
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  set_io_error_handler =
      reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (!set_io_error_handler) return;
  watched = this;
  handler_before = set_io_error_handler(&DisplayLost);
}

// The handler reaches this object and its game's thread, so it goes with them: a connection that
// breaks while the window is taken down ends the program as Xlib does by itself.
void WindowServices::StopWatchingDisplay() {
  if (watched != this) return;
  set_io_error_handler(handler_before);
  watched = nullptr;
}

void WindowServices::LoseDisplay() {
  std::fputs("kudlen: the display connection was lost\n", stderr);
  {
    std::lock_guard lock(mutex_);
    events_running_ = false;
    window_closed_ = open_answered_ = true;
  }
  game_wake_.notify_all();
  keys_.RequestClose();
  int code = 0;
  {
    std::unique_lock lock(mutex_);
    window_wake_.wait(lock, [this] { return game_done_; });
    code = game_code_;
  }
  if (game_thread_.joinable()) game_thread_.join();
  std::fflush(stdout);
  _exit(code);
}

void WindowServices::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      keys_.RequestClose();
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      const KeyPress key = MapKey(k.scancode, k.sym, k.mod);
      if (key.kind == KeyPress::kToggleFullscreen) {
        if (!event.key.repeat) video_.ToggleFullscreen();
      } else if (key.kind == KeyPress::kScreenshot) {
        if (!event.key.repeat) TakeScreenshot();
      } else {
        PressKey(key);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
      if (std::optional<KeyPress> key = gamepads_.Handle(event)) PressKey(*key);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          keys_.RequestClose();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          repaint_ = true;  // once for the whole batch of events
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      repaint_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      video_.RenewTexture();
      break;
    case SDL_MOUSEMOTION:
      video_.PointerMoved();
      break;
    default:
      break;
  }
}

}  // namespace kudlen::window
