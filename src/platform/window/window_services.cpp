// The window build's services: what both of their threads share (the construction, the run that
// starts the game's thread, and what the game's thread hands over under the lock). The game's
// thread's side is game_thread.cpp, the window's window_thread.cpp.
#include "platform/window/window_services.h"

#include <cstdio>
#include <thread>

#include "files/output_file.h"

namespace kudlen::window {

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

}  // namespace kudlen::window
