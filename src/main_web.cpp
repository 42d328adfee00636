// kudlen in a browser tab: the game built to WebAssembly, with the page (web/) around it. The two
// data files are built into the program under the game's folder, where the save file is kept too;
// the page mirrors that one file into the browser's storage.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "base/game_files.h"
#include "driver/game.h"
#include "pet/save_check.h"
#include "platform/web/browser.h"
#include "platform/web/web_services.h"
#include "speaker/speaker_log.h"

namespace {

// The game's current directory in the program's file system.
const std::string kGameFolder = std::string("/") + kudlen::kGameFolderName;

kudlen::web::WebServices* services = nullptr;

}  // namespace

// The page's calls, made while the game sleeps.
extern "C" {

// A keydown; true when the game took it. `modifiers` packs kudlen::web::DomModifier bits.
EMSCRIPTEN_KEEPALIVE bool kudlen_web_key(const char* code, const char* key, int modifiers) {
  return services && services->Key(kudlen::web::PackedDomKey(code, key, modifiers));
}

// The tab is going away.
EMSCRIPTEN_KEEPALIVE void kudlen_web_close() {
  if (services) services->RequestClose();
}

// The speaker log so far, one switch a line, when the page asked for it at the start.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_speaker_log() {
  static std::string text;
  text.clear();
  if (services)
    for (const kudlen::SpeakerSwitch& s : services->speaker_log())
      text += kudlen::FormatSpeakerSwitch(s) + "\n";
  return text.c_str();
}

// Why `size` bytes at `bytes` are not a save file, or "" when they are one.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_check_save(const uint8_t* bytes, int size) {
  static std::string why;
  const kudlen::Result<> checked =
      kudlen::CheckSaveFile({bytes, size_t(size)}, kudlen::SaveCheck::kStrict);
  why = checked ? "" : checked.reason();
  return why.c_str();
}
}

int main(int argc, char** argv) {
  const bool keep_speaker_log = argc > 1 && std::string_view(argv[1]) == "--speaker-log";
  std::string why;
  int code = 1;
  if (chdir(kGameFolder.c_str()) != 0) {
    why = "the game's folder is missing";
  } else {
    static kudlen::Screen screen;
    static kudlen::web::WebServices io(keep_speaker_log);
    services = &io;
    code = kudlen::RunGame(screen, io, "kudlen", &why);
  }
  std::fflush(stdout);
  kudlen_web_ended(code, code == 1 ? why.c_str() : "");
  return code;
}
