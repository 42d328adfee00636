// kudlen-contract-window: the Services contract run against the window backend, on its game
// thread, with keys pressed as SDL key events through the window's own event loop. Writes the
// report (services_contract.h) to standard output; tests/services_contract_test.sh runs it under
// Xvfb and without a display.
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "contract/live_backend.h"
#include "platform/window/window_services.h"

namespace {

using namespace kudlen;

class WindowBackend : public contract::LiveBackend<window::WindowServices> {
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
    options.key_listener = KeyListener();
    return options;
  }
  void Press(KeyCodes key) override {
    if (key.code == 0 && key.second == kKeyF1) {
      Push(SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE);
    } else {
      Push(SDL_Scancode(SDL_SCANCODE_A + (key.code - 'a')), SDL_Keycode(key.code), KMOD_NONE);
    }
  }
  void PressBreak() override { Push(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL); }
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
    SendAndWait([&] { SDL_PushEvent(&event); });
  }

  const std::string speaker_log_;
  std::FILE* log_file_;  // the services write the log into it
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
