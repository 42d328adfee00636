// The window build's services: what both of their threads share (the construction, the run that
// starts the game's thread, and what the game's thread hands over under the lock). The game's
// thread's side is game_thread.cpp, the window's window_thread.cpp.
#include "platform/window/window_services.h"

#include <cstdio>
#include <thread>

namespace kudlen::window {

WindowServices::WindowServices(WindowOptions options)
    : options_(std::move(options)),
      start_(Now()),
      speaker_(options_.speaker),
      mark_(start_),
      handed_(std::make_unique<Screen::Pixels>()),
      shown_(std::make_unique<Screen::Pixels>()) {
  tone_log_ = options_.tone_log;
  if (tone_log_) std::setvbuf(tone_log_, nullptr, _IOFBF, 1 << 20);
}

WindowServices::~WindowServices() { StopWatchingDisplay(); }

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
  game_thread_ = std::thread([&] {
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
  WindowLoop();
  game_thread_.join();
  return code;
}

}  // namespace kudlen::window
