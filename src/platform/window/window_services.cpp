#include "platform/window/window_services.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "files/environment.h"
#include "files/local_time.h"
#include "files/output_file.h"
#include "platform/window/quiet_stderr.h"
#include "platform/window/screenshot.h"
#include "speaker/speaker_log.h"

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

WindowServices::WindowServices(WindowOptions options)
    : options_(std::move(options)),
      start_(Now()),
      speaker_(options_.speaker),
      mark_(start_),
      handed_(std::make_unique<Screen::Pixels>()),
      shown_(std::make_unique<Screen::Pixels>()) {
  if (!options_.tone_log.empty()) {
    // Opened without blocking and emptied only once it is known to be a regular file.
    const Result<FILE*> opened = OpenOutputFile(options_.tone_log, nullptr);
    if (opened) {
      tone_log_ = *opened;
      // Written out only while the game waits for a key, never inside a tone.
      std::setvbuf(tone_log_, nullptr, _IOFBF, 1 << 20);
    } else {
      std::fprintf(stderr, "kudlen: cannot write the speaker log %s: %s\n",
                   options_.tone_log.c_str(), opened.reason().c_str());
    }
  }
}

// A write error of the speaker log is told once, and the log given up.
void WindowServices::FlushToneLog() {
  if (!tone_log_ || (std::fflush(tone_log_) == 0 && !std::ferror(tone_log_))) return;
  std::fprintf(stderr, "kudlen: cannot write the speaker log: %s\n", std::strerror(errno));
  std::fclose(tone_log_);
  tone_log_ = nullptr;
}

WindowServices::~WindowServices() {
  if (tone_log_) std::fclose(tone_log_);
}

std::string WindowServices::DisplayError() const {
  std::lock_guard lock(mutex_);
  return display_error_;
}

std::optional<TimePoint> WindowServices::first_picture_shown() const {
  std::lock_guard lock(mutex_);
  return first_shown_;
}

WindowServices::PictureCounts WindowServices::picture_counts() const {
  std::lock_guard lock(mutex_);
  return {handed_count_, presents_};
}

int WindowServices::Run(const std::function<int()>& game) {
  int code = 0;
  std::thread game_thread([&] {
    TightenTimerSlack();
    if (options_.game_thread_first) RunBeforeOrdinaryThreads();
    code = game();
    FinishGame();
    {
      std::lock_guard lock(mutex_);
      game_done_ = true;
      game_code_ = code;
    }
    Post(kDone);
  });
  game_thread_ = &game_thread;
  WindowLoop();
  game_thread.join();
  return code;
}

// ---- The game's thread ----

void WindowServices::Post(unsigned request) {
  std::lock_guard lock(mutex_);
  requests_ |= request;
  if (events_running_) {
    if (!wake_sent_) {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      wake_sent_ = SDL_PushEvent(&wake) == 1;
    }
  } else {
    window_wake_.notify_all();
  }
}

// The speaker is opened by the window's thread once the first picture is on the screen: finding
// the sound device can take a tenth of a second and more (on a machine without one, every driver
// is tried), and the first picture need not wait for it. The game waits for it at its first pause
// or wait for a key, which asks for it in case no picture came first; a switch before that never
// waits (SpeakerReady) but is queued, and given to the speaker here, no sooner than the speaker
// can still play it.
void WindowServices::AwaitSpeaker() {
  if (speaker_awaited_) return;
  Post(kSpeaker);
  {
    std::unique_lock lock(mutex_);
    game_wake_.wait(lock, [this] { return speaker_ready_; });
  }
  speaker_awaited_ = true;
  TimePoint last = TimePoint::min();
  for (const QueuedSwitch& s : queued_switches_) {
    last = std::max({s.at, speaker_.Earliest(), last});
    s.hertz ? speaker_.ToneOn(s.hertz, last) : speaker_.ToneOff(last);
  }
  queued_switches_.clear();
}

// Whether a switch may go to the speaker now: once it is open (or known to be missing), never
// waiting for it.
bool WindowServices::SpeakerReady() {
  if (speaker_awaited_) return true;
  {
    std::lock_guard lock(mutex_);
    if (!speaker_ready_) return false;
  }
  AwaitSpeaker();  // ready: gives the queued switches and returns at once
  return true;
}

bool WindowServices::OpenDisplay(const Screen& screen, const DisplayDriver& driver) {
  if (display_open_) return true;
  screen_ = &screen;
  std::unique_lock lock(mutex_);
  palette_ = driver.palette;
  open_answered_ = false;
  requests_ |= kOpen;
  window_wake_.notify_all();
  game_wake_.wait(lock, [this] { return open_answered_; });
  display_open_ = open_ok_;
  mark_ = Now();
  speaker_awaited_ = !display_open_;
  if (display_open_) {
    frame_interval_ = std::chrono::nanoseconds(1000000000LL / std::max(refresh_hz_, 1));
    window_closed_ = false;
  }
  return display_open_;
}

void WindowServices::CloseDisplay() {
  if (!display_open_) return;
  display_open_ = false;
  AwaitSpeaker();
  speaker_.Drain();
  speaker_.Release();
  Post(kClose);
  std::unique_lock lock(mutex_);
  game_wake_.wait(lock, [this] { return window_closed_; });
}

void WindowServices::FinishGame() {
  AwaitSpeaker();
  speaker_.Drain();
  speaker_.Release();
  FlushToneLog();
}

void WindowServices::Publish(bool waiting) {
  if (!display_open_ || screen_->generation() == published_) return;
  // Between waits, only a run of drawing longer than a display frame gets a picture of its own.
  const TimePoint now = Now();
  if (!waiting && now - std::max(last_publish_, last_wait_end_) < frame_interval_) return;
  {
    std::lock_guard lock(mutex_);
    *handed_ = screen_->pixels();
    handed_new_ = true;
    ++handed_count_;
  }
  published_ = screen_->generation();
  last_publish_ = now;
  Post(kFrame);
}

void WindowServices::LogSwitch(TimePoint at, int hertz) {
  if (!tone_log_) return;
  WriteSpeakerSwitch(tone_log_, {MillisecondsBetween(start_, at), hertz});
}

// Where the game stands on its timeline: at the deadline of its last pause, the stamp of its last
// switch, or the moment of the last key it had to wait for. Drawing takes no time on it, as on the
// headless clock: the pause after the drawing waits that much less. So a switch right after a pause
// is at the pause's deadline, and a pause right after a switch starts at the switch's stamp,
// however late the thread woke. Only where the speaker has already played past that moment, or
// after a stall longer than kMostBehind, does the timeline move on to the earliest moment left.
TimePoint WindowServices::Timeline() const {
  // The speaker belongs to the window's thread until it is awaited.
  const TimePoint earliest = speaker_awaited_ ? speaker_.Earliest() : TimePoint::min();
  return std::max({mark_, earliest, Now() - kMostBehind});
}

uint8_t WindowServices::WaitKey() {
  Publish(true);
  FlushToneLog();
  AwaitSpeaker();
  while (std::optional<TimePoint> idle = speaker_.IdleAt()) {
    if (keys_.WaitForKeyUntil(*idle)) break;
    speaker_.TryIdle();
  }
  // A key that was waiting keeps the game on its timeline; one waited for starts it anew.
  const bool waiting = keys_.WaitForKeyUntil(Now());
  const uint8_t code = keys_.WaitKey();
  last_wait_end_ = Now();
  mark_ = waiting ? Timeline() : last_wait_end_;
  return code;
}

void WindowServices::PauseMs(int ms) {
  // The deadline is fixed first, on the timeline: a pause that follows a late wakeup is shorter by
  // as much, so that the game's time keeps its pace. Handing over the picture and looking after
  // the speaker happen inside the pause, never after it.
  AwaitSpeaker();
  const TimePoint deadline = Timeline() + std::chrono::milliseconds(std::max(ms, 0));
  Publish(true);
  for (std::optional<TimePoint> idle = speaker_.IdleAt(); idle && *idle < deadline;
       idle = speaker_.IdleAt()) {
    keys_.PauseUntil(*idle);
    speaker_.TryIdle();
  }
  keys_.PauseUntil(deadline);
  last_wait_end_ = Now();
  mark_ = deadline;
}

// The picture is handed over before a tone starts and after it stops, never inside it, and
// outside the timeline.
void WindowServices::ToneOn(int hertz) {
  const bool ready = SpeakerReady();
  const TimePoint at = Timeline();
  Publish(false);
  if (ready) {
    speaker_.ToneOn(hertz, at);
  } else {
    queued_switches_.push_back({at, std::max(hertz, 1)});
  }
  LogSwitch(at, hertz);
  mark_ = at;
}

void WindowServices::ToneOff() {
  const bool ready = SpeakerReady();
  const TimePoint at = Timeline();
  if (ready) {
    speaker_.ToneOff(at);
  } else {
    queued_switches_.push_back({at, 0});
  }
  LogSwitch(at, 0);
  mark_ = at;
  Publish(false);
}

Date WindowServices::ReadDate() { return LocalDate(); }

ClockTime WindowServices::ReadClock() { return LocalClock(); }

std::optional<std::string> WindowServices::EnvValue(std::string_view name) {
  return LookupEnv(name);
}

// ---- The window's thread ----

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
  } else if (!video_.Open(options_.video, &error)) {
    error = "cannot open the window: " + error;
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
      } else if (!speaker_.Open(&why)) {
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
    if (picture) {
      video_.Show(*shown_, palette_);
      next_frame = Now() + std::chrono::nanoseconds(1000000000LL / std::max(refresh_hz_, 1));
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
  {
    std::lock_guard lock(mutex_);
    events_running_ = false;
    wake_sent_ = false;
    window_closed_ = true;
  }
  SDL_Quit();
  game_wake_.notify_all();
}

void WindowServices::PressKey(const KeyPress& key) {
  if (key.kind == KeyPress::kBreak) {
    keys_.Break();
  } else if (key.kind == KeyPress::kCodes) {
    keys_.Press(key);
  } else {
    return;
  }
  if (options_.key_listener) options_.key_listener(key);
}

// The picture the window shows, into the game folder; the game never sees the key.
void WindowServices::TakeScreenshot() {
  std::string error;
  if (std::optional<std::string> path =
          SaveScreenshot(*shown_, palette_, ".", std::time(nullptr), &error)) {
    std::fprintf(stderr, "kudlen: screenshot %s\n", path->c_str());
  } else {
    std::fprintf(stderr, "kudlen: no screenshot: %s\n", error.c_str());
  }
}

// Xlib ends the program when the connection to the X server breaks, and its handler of that
// must not return. The game is told to close, as by the close button, so that it saves a whole
// pet; the program then ends here with the game's exit code.
namespace {
WindowServices* watched = nullptr;
}  // namespace

int DisplayLost(void*) { watched->LoseDisplay(); }

void WindowServices::WatchForDisplayLoss() {
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using Handler = int (*)(void*);
  auto set_handler = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler"));
  watched = this;
  if (set_handler) set_handler(&DisplayLost);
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
  game_thread_->join();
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
