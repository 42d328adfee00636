// kudlen-contract-window: the Services contract run against the window backend, on its game
// thread, with keys pressed as SDL key events through the window's own event loop. Writes the
// report (services_contract.h) to standard output; tests/services_contract_test.sh runs it under
// Xvfb and without a display.
#include <SDL.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "contract/services_contract.h"
#include "platform/window/window_services.h"

namespace {

using namespace kudlen;

class WindowBackend : public contract::Backend {
 public:
  explicit WindowBackend(std::string speaker_log)
      : speaker_log_(std::move(speaker_log)), log_file_(std::fopen(speaker_log_.c_str(), "w")) {}
  ~WindowBackend() override {
    JoinThreads();
    if (log_file_) std::fclose(log_file_);
  }

  window::WindowOptions Options() {
    window::WindowOptions options;
    options.video.scale = 1;
    options.tone_log = log_file_;
    options.key_listener = [this](const KeyPress&) {
      {
        std::lock_guard lock(mutex_);
        ++taken_;
      }
      taken_changed_.notify_all();
    };
    return options;
  }
  void Attach(window::WindowServices& io) { io_ = &io; }

  // The harness's own threads (a key pressed later, a close asked later) done, before the
  // services they call are gone.
  void JoinThreads() {
    if (later_.joinable()) later_.join();
    if (closer_.joinable()) closer_.join();
  }

  Services& io() override { return *io_; }
  void Press(KeyCodes key) override {
    if (key.code == 0 && key.second == kKeyF1) {
      Push(SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE);
    } else {
      Push(SDL_Scancode(SDL_SCANCODE_A + (key.code - 'a')), SDL_Keycode(key.code), KMOD_NONE);
    }
  }
  void PressBreak() override { Push(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL); }
  void PressLater(KeyCodes key, int ms) override {
    if (later_.joinable()) later_.join();
    later_ = std::thread([this, key, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      Press(key);
    });
  }
  double LastPressMs() override {
    if (later_.joinable()) later_.join();
    std::lock_guard lock(mutex_);
    return last_press_ms_;
  }
  void RequestClose() override { io_->Terminate(); }
  void RequestCloseLater(int ms) override {
    if (closer_.joinable()) closer_.join();
    closer_ = std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      io_->Terminate();
    });
  }
  void Busy(int ms) override {
    const window::TimePoint until = window::Now() + std::chrono::milliseconds(ms);
    while (window::Now() < until) {
    }
  }
  double NowMs() override {
    return window::MillisecondsBetween(window::TimePoint{}, window::Now());
  }
  // The window writes its log out at key waits: one of the harness's own first.
  std::vector<SpeakerSwitch> SpeakerLog() override {
    Press(CharacterKey('x'));
    io_->WaitKey();
    if (log_file_) std::fflush(log_file_);
    std::ifstream in(speaker_log_);
    std::stringstream text;
    text << in.rdbuf();
    auto log = ParseSpeakerLog(text.str());
    if (!log) std::fprintf(stderr, "%s: %s\n", speaker_log_.c_str(), log.reason().c_str());
    return log ? *std::move(log) : std::vector<SpeakerSwitch>{};
  }

 private:
  // A key event, as the window system gives one; back once the window has taken it.
  void Push(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    std::unique_lock lock(mutex_);
    const int wanted = taken_ + 1;
    last_press_ms_ = NowMs();
    lock.unlock();
    SDL_PushEvent(&event);
    lock.lock();
    taken_changed_.wait(lock, [&] { return taken_ >= wanted; });
  }

  const std::string speaker_log_;
  std::FILE* log_file_;  // the services write the log into it
  window::WindowServices* io_ = nullptr;
  std::mutex mutex_;
  std::condition_variable taken_changed_;
  int taken_ = 0;
  double last_press_ms_ = 0;
  std::thread later_;
  std::thread closer_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kudlen-contract-window SPEAKER_LOG\n", stderr);
    return 2;
  }
  WindowBackend backend(argv[1]);
  window::WindowServices io(backend.Options());
  backend.Attach(io);
  return io.Run([&] {
    const int code = contract::RunContract(backend, stdout);
    backend.JoinThreads();
    return code;
  });
}
