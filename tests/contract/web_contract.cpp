// kudlen-contract (web): the Services contract run against the web backend in a browser tab, on
// the page tests/web/contract.html, which stands in for the game's page: it answers the backend's
// calls (browser.h) as the game's page does and passes its keydown events on. Keys are pressed as
// keydown events on the page; the report goes to standard error, one line each, for
// tests/web/contract_test.mjs to read.
#include <emscripten.h>

#include <cstdio>

#include "contract/services_contract.h"
#include "platform/web/browser.h"
#include "platform/web/web_services.h"

namespace {

using namespace kudlen;

web::WebServices* services = nullptr;
double last_press_ms = 0;

class WebBackend : public contract::Backend {
 public:
  explicit WebBackend(web::WebServices& io) : io_(io) {}
  Services& io() override { return io_; }
  void Press(KeyCodes key) override { Dispatch(key, 0); }
  void PressBreak() override {
    EM_ASM(document.dispatchEvent(
        new KeyboardEvent('keydown', {code : 'Pause', key : 'Pause', ctrlKey : true})));
  }
  void PressLater(KeyCodes key, int ms) override { Dispatch(key, ms); }
  double LastPressMs() override { return last_press_ms; }
  void RequestClose() override { io_.RequestClose(); }
  double NowMs() override { return kudlen_web_now(); }
  std::vector<SpeakerSwitch> SpeakerLog() override { return io_.speaker_log(); }

 private:
  // A keydown of a small letter or F1 on the page, at once or `ms` from now.
  static void Dispatch(KeyCodes key, int ms) {
    const bool f1 = key.code == 0 && key.second == kKeyF1;
    // Not formatted: the JavaScript inside is no C++ (clang-format would part an arrow's "=>").
    // clang-format off
    EM_ASM({
      const key = $0 ? 'F1' : String.fromCharCode($1);
      const code = $0 ? 'F1' : 'Key' + key.toUpperCase();
      const press = () => document.dispatchEvent(new KeyboardEvent('keydown', {code, key}));
      if ($2 > 0) {
        setTimeout(press, $2);
      } else {
        press();
      }
    }, f1, key.code, ms);
    // clang-format on
  }

  web::WebServices& io_;
};

}  // namespace

extern "C" {

// The page's keydown, as the game's page passes it on.
EMSCRIPTEN_KEEPALIVE bool kudlen_web_key(const char* code, const char* key, int modifiers) {
  if (!services) return false;
  last_press_ms = kudlen_web_now();
  return services->Key(kudlen::web::PackedDomKey(code, key, modifiers));
}
}

int main() {
  static web::WebServices io(true);
  services = &io;
  WebBackend backend(io);
  const int code = contract::RunContract(backend, stderr);
  kudlen_web_ended(code, "");
  return code;
}
