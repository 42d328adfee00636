// kudlen-contract-terminal: the Services contract run against the terminal backend, on a
// pseudo-terminal of its own: keys are typed as the terminal's bytes into its other end, and what
// the backend draws there is read and dropped. Writes the report (services_contract.h) to
// standard output; exit 0 when every promise was kept.
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "contract/live_backend.h"
#include "platform/terminal/terminal_services.h"

namespace {

using namespace kudlen;

class TerminalBackend : public contract::LiveBackend<terminal::TerminalServices> {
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
    options.key_listener = KeyListener();
    return options;
  }
  void Press(KeyCodes key) override {
    Type(key.code == 0 && key.second == kKeyF1 ? "\033OP" : std::string(1, char(key.code)));
  }
  void PressBreak() override { Type("\003"); }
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
    SendAndWait([&] {
      if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::perror("write");
    });
  }

  int master_ = -1, slave_ = -1;
  std::FILE* log_ = nullptr;
  char* log_text_ = nullptr;
  size_t log_size_ = 0;
  std::thread drain_;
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
