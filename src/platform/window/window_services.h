// The game in a window: the platform services of the window build. The game runs on a thread of
// its own; the main thread keeps the window (pictures, keys, the close button) and never waits for
// the game, so the window answers and the keyboard buffer fills while the game pauses. The game's
// thread's side is in game_thread.cpp, the window's in window_thread.cpp, and what they share
// (construction, the run, the lock) in window_services.cpp.
//
// Pictures: the screen is handed to the window whenever the game waits, and during a long run of
// drawing between waits at most once per display frame, checked at every speaker switch.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/output_file.h"
#include "platform/pause_timeline.h"
#include "platform/services.h"
#include "platform/shared_keyboard.h"
#include "platform/window/gamepad.h"
#include "platform/window/monotonic_clock.h"
#include "platform/window/speaker.h"
#include "platform/window/video.h"
#include "screen/screen.h"

union SDL_Event;

namespace kudlen::window {

struct WindowOptions {
  VideoOptions video;
  SpeakerOptions speaker;
  bool mute = false;
  // Where the speaker log goes, or nullptr: a stream the caller opened (as an output written
  // whole) and completes once the run is over. Written out only while the game waits for a key.
  std::FILE* tone_log = nullptr;
  // The rule of every output, for PrintScreen's shots.
  OutputRule outputs;
  // The game's thread asks to run before ordinary threads (RunBeforeOrdinaryThreads), so that a
  // machine busy on every core does not make it late for a switch of the speaker; off only to
  // measure the difference.
  bool game_thread_first = true;
  // Told of every key the window presses into the keyboard buffer (from the keyboard or a
  // gamepad) and of every break, as it happens, for a recorded game: on the window's thread, and
  // for Ctrl+C in the terminal on the signals' thread.
  std::function<void(const KeyPress&)> key_listener;
};

class WindowServices final : public Services {
 public:
  explicit WindowServices(WindowOptions options);
  ~WindowServices() override;

  // Runs `game` on its own thread while the calling thread, the program's main one, keeps the
  // window; gives what `game` returned, once the window is gone.
  int Run(const std::function<int()>& game);
  // From a signal's thread: Ctrl+C in the terminal is a break, SIGTERM a close.
  void Interrupt() {
    keys_.Interrupt();
    if (options_.key_listener) options_.key_listener(KeyPress{KeyPress::kBreak});
  }
  void Terminate() { keys_.RequestClose(); }
  // When the window first showed a picture of the game's, for measuring the start.
  std::optional<TimePoint> first_picture_shown() const;
  // Pictures handed to the window, and the window's presents to the display (for the benchmark).
  struct PictureCounts {
    uint64_t handed = 0;
    uint64_t presents = 0;
  };
  PictureCounts picture_counts() const;

  // The game's thread.
  bool OpenDisplay(const Screen& screen, const DisplayDriver& driver) override;
  std::string DisplayError() const override;
  void CloseDisplay() override;
  uint8_t WaitKey() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void PauseMs(int ms) override;
  Date ReadDate() override;
  ClockTime ReadClock() override;
  std::optional<std::string> EnvValue(std::string_view name) override;
  void WriteText(std::string_view text) override { WriteToStandardOutput(text); }
  void Announce(GameState state) override;

 private:
  // Both bands of rows in one (the rows between them too).
  static Screen::Rows Join(Screen::Rows a, Screen::Rows b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
  }
  // One frame of the display: pictures are handed over and shown at most once a frame.
  static constexpr int kDefaultRefreshHz = 60;
  static constexpr std::chrono::nanoseconds FrameInterval(int refresh_hz) {
    return std::chrono::nanoseconds(1000000000LL / std::max(refresh_hz, 1));
  }

  // What the game's thread asks of the window's.
  enum Request : unsigned { kOpen = 1, kFrame = 2, kClose = 4, kDone = 8, kSpeaker = 16 };

  // The game's thread.
  void Publish(bool waiting);
  std::optional<PauseTimeline::Moment> SpeakerEarliest() const;
  void LogSwitch(TimePoint at, int hertz);
  void FlushToneLog();
  void FinishGame();
  void AwaitSpeaker();
  bool SpeakerReady();
  void Post(unsigned request);
  // The window's thread.
  void WindowLoop();
  bool OpenWindow();
  void OpenSpeaker();
  void RunWindow();
  void CloseWindow();
  void Handle(const SDL_Event& event);
  void PressKey(const KeyPress& key);
  void TakeScreenshot();
  // The window's title: what the game is at, or how many keys wait while it draws.
  std::string Title() const;
  void WatchForDisplayLoss();
  void StopWatchingDisplay();  // Xlib's own handler back, before this object goes
  [[noreturn]] void LoseDisplay();
  friend int DisplayLost(void*);

  const WindowOptions options_;
  const TimePoint start_;
  SharedKeyboard keys_;
  Speaker speaker_;
  Video video_;
  FILE* tone_log_ = nullptr;

  // The game's thread.
  const Screen* screen_ = nullptr;
  bool display_open_ = false;
  bool speaker_awaited_ = true;  // the speaker is open (or cannot be) as far as the game knows
  // Switches made before the speaker was ready, for AwaitSpeaker to give it.
  struct QueuedSwitch {
    TimePoint at;
    int hertz;  // 0: off
  };
  std::vector<QueuedSwitch> queued_switches_;
  uint64_t published_ = ~uint64_t(0);  // the screen generation handed over last
  TimePoint last_publish_{};
  TimePoint last_wait_end_{};
  // The pauses' timeline: the game's own time, moved on by its pauses to their deadlines, never by
  // a wakeup of this thread that comes late. Switches are stamped on it.
  PauseTimeline timeline_;
  std::chrono::nanoseconds frame_interval_{FrameInterval(kDefaultRefreshHz)};

  // Between the two.
  mutable std::mutex mutex_;
  std::condition_variable window_wake_;  // while the window's thread has no SDL events to wait on
  std::condition_variable game_wake_;
  unsigned requests_ = 0;
  bool events_running_ = false;  // the window's thread waits on SDL events
  bool wake_sent_ = false;       // an SDL event is on its way for the requests
  bool open_answered_ = false;
  bool open_ok_ = false;
  bool window_closed_ = false;
  bool speaker_ready_ = false;  // the window's thread has opened the speaker, or given up
  bool game_done_ = false;
  int game_code_ = 0;
  std::string display_error_;
  std::array<Rgb, 16> palette_{};
  std::unique_ptr<Screen::Pixels> handed_;  // the latest picture handed over
  // The rows drawn on since the picture the window shows, and the rows in which handed_, just
  // handed back by the window, is older than the screen as last handed over.
  Screen::Rows handed_band_, handed_missing_;
  bool handed_new_ = false;
  int refresh_hz_ = kDefaultRefreshHz;  // the display's, once the window is open
  std::optional<TimePoint> first_shown_;
  uint64_t handed_count_ = 0;
  uint64_t presents_ = 0;
  GameState state_ = GameState::kPlaying;
  bool in_key_wait_ = false;  // the game waits for a key (and takes those that wait)

  // The window's thread.
  // Joined by Run, or by LoseDisplay when the display goes first; never outlives this object.
  std::thread game_thread_;
  std::unique_ptr<Screen::Pixels> shown_;
  Gamepads gamepads_;
  bool repaint_ = false;  // the window needs its picture again
  bool speaker_tried_ = false;
  std::string title_;  // as set last
};

}  // namespace kudlen::window
