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
  void PressBreak() override { Dispatch(CharacterKey(0), 0); }
  void PressLater(KeyCodes key, int ms) override { Dispatch(key, ms); }
  double LastPressMs() override { return last_press_ms; }
  void RequestClose() override { io_.RequestClose(); }
  // As the game's page does on pagehide: the close, and the sleeping game woken.
  void RequestCloseLater(int ms) override {
    EM_ASM(
        {
          setTimeout(
              function() { window.contractClose(); }, $0);
        },
        ms);
  }
  void Busy(int ms) override {
    const double until = kudlen_web_now() + ms;
    while (kudlen_web_now() < until) {
    }
  }
  double NowMs() override { return kudlen_web_now(); }
  std::vector<SpeakerSwitch> SpeakerLog() override { return io_.speaker_log(); }

 private:
  // A keydown of a small letter, F1 or (for code 0) Ctrl+Break on the page, at once or `ms` from
  // now.
  static void Dispatch(KeyCodes key, int ms) {
    const int kind = key.code == 0 ? (key.second == kKeyF1 ? 1 : 2) : 0;
    // JavaScript, kept as written (a comma outside parentheses would split the macro's arguments).
    // clang-format off
    EM_ASM({
      var letter = String.fromCharCode($1);
      var init = ([{code: 'Key' + letter.toUpperCase(), key: letter}, {code: 'F1', key: 'F1'},
                   {code: 'Pause', key: 'Pause', ctrlKey: true}])[$0];
      var press = function() { document.dispatchEvent(new KeyboardEvent('keydown', init)); };
      if ($2 > 0) {
        setTimeout(press, $2);
      } else {
        press();
      }
    }, kind, key.code, ms);
    // clang-format on
  }

  web::WebServices& io_;
};

}  // namespace

extern "C" {

// The page's keydown, as the game's page passes it on.
EMSCRIPTEN_KEEPALIVE void kudlen_web_close() {
  if (services) services->RequestClose();
}

EMSCRIPTEN_KEEPALIVE bool kudlen_web_key(const char* code, const char* key, int modifiers) {
  last_press_ms = kudlen_web_now();
  return services && services->Key(web::PackedDomKey(code, key, modifiers));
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
