// kudlen-contract-terminal: the Services contract run against the terminal backend, on a
// pseudo-terminal of its own: keys are typed as the terminal's bytes into its other end, and what
// the backend draws there is read and dropped. Writes the report (services_contract.h) to
// standard output; exit 0 when every promise was kept.
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "contract/services_contract.h"
#include "platform/monotonic_clock.h"
#include "platform/terminal/terminal_services.h"

namespace {

using namespace kudlen;

class TerminalBackend : public contract::Backend {
 public:
  TerminalBackend() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 30;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    log_ = open_memstream(&log_text_, &log_size_);
    drain_ = std::thread([this] {
      char bytes[4096];
      while (read(master_, bytes, sizeof bytes) > 0) {
      }
    });
  }
  ~TerminalBackend() override {
    JoinThreads();
    // The last end of the terminal closed ends the drain's read (EIO); only then is its own closed.
    close(slave_);
    drain_.join();
    close(master_);
    std::fclose(log_);
    std::free(log_text_);
  }

  terminal::TerminalOptions Options() {
    terminal::TerminalOptions options;
    options.input_fd = slave_;
    options.output_fd = slave_;
    options.tone_log = log_;
    options.key_listener = [this](const KeyPress&) {
      {
        std::lock_guard lock(mutex_);
        ++taken_;
      }
      taken_changed_.notify_all();
    };
    return options;
  }
  void Attach(terminal::TerminalServices& io) { io_ = &io; }

  // The harness's own threads (a key pressed later, a close asked later) done, before the
  // services they call are gone.
  void JoinThreads() {
    if (later_.joinable()) later_.join();
    if (closer_.joinable()) closer_.join();
  }

  Services& io() override { return *io_; }
  void Press(KeyCodes key) override {
    Type(key.code == 0 && key.second == kKeyF1 ? "\033OP" : std::string(1, char(key.code)));
  }
  void PressBreak() override { Type("\003"); }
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
    const TimePoint until = Now() + std::chrono::milliseconds(ms);
    while (Now() < until) {
    }
  }
  double NowMs() override { return MillisecondsBetween(TimePoint{}, Now()); }
  // The backend writes its log out at key waits: one of the harness's own first.
  std::vector<SpeakerSwitch> SpeakerLog() override {
    Press(CharacterKey('x'));
    io_->WaitKey();
    std::fflush(log_);
    auto log = ParseSpeakerLog(std::string(log_text_, log_size_));
    if (!log) std::fprintf(stderr, "the speaker log: %s\n", log.reason().c_str());
    return log ? *std::move(log) : std::vector<SpeakerSwitch>{};
  }

 private:
  // The key's bytes typed at the terminal; back once the backend has put the key in its buffer.
  void Type(const std::string& bytes) {
    std::unique_lock lock(mutex_);
    const int wanted = taken_ + 1;
    last_press_ms_ = NowMs();
    lock.unlock();
    if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::perror("write");
    lock.lock();
    taken_changed_.wait(lock, [&] { return taken_ >= wanted; });
  }

  int master_ = -1, slave_ = -1;
  std::FILE* log_ = nullptr;
  char* log_text_ = nullptr;
  size_t log_size_ = 0;
  terminal::TerminalServices* io_ = nullptr;
  std::mutex mutex_;
  std::condition_variable taken_changed_;
  int taken_ = 0;
  double last_press_ms_ = 0;
  std::thread drain_, later_, closer_;
};

}  // namespace

int main() {
  TerminalBackend backend;
  terminal::TerminalServices io(backend.Options());
  backend.Attach(io);
  const int code = contract::RunContract(backend, stdout);
  backend.JoinThreads();
  io.Restore();
  return code;
}
