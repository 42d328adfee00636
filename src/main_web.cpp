// kudlen in a browser tab: the game built to WebAssembly, with the page (web/) around it. The two
// data files are built into the program under the game's folder, where the save file is kept too;
// each change of that one file is handed to the page, which keeps it in the browser's storage.
#include <emscripten.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/game_files.h"
#include "base/program_end.h"
#include "driver/game.h"
#include "files/bounded_read.h"
#include "files/word_files.h"
#include "page/screen_text.h"
#include "pet/save_check.h"
#include "platform/web/browser.h"
#include "platform/web/web_services.h"
#include "recording/web/page_recording.h"
#include "speaker/speaker_log.h"
#include "status/diary.h"

namespace {

// The game's current directory in the program's file system.
const std::string kGameFolder = std::string("/") + kudlen::kGameFolderName;

kudlen::web::WebServices* services = nullptr;
kudlen::recording::PageRecording* recording = nullptr;  // "Record this game"

// A file of the game's folder has changed: when it is the save file (by any spelling), the page
// is given its bytes, or told that it is gone.
void SaveFileChanged(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (strcasecmp(name.c_str(), kudlen::kSaveFileName) != 0) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    kudlen_web_save_changed(nullptr, -1);
    return;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  kudlen_web_save_changed(bytes.data(), int(bytes.size()));
}

// The diary has changed: its whole text, for the page to keep beside the save.
EM_JS(void, kudlen_web_diary_changed, (const char* text), {
  if (Module.diaryChanged) Module.diaryChanged(UTF8ToString(text));
});

// Each game's end goes into the diary in the game's folder, as the desktop game keeps it (the page
// put the stored one there before the start), and the page is given the new diary to keep. The
// folder is the program's own, in memory: no rule of outputs is needed there.
void KeepDiary(const kudlen::GameEnd& end) {
  const kudlen::BoundedRead read =
      kudlen::ReadBounded(kudlen::kDiaryFileName, kudlen::status::kDiaryMaxBytes);
  const std::string text = kudlen::status::DiaryWith(
      std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()),
      kudlen::status::DiaryLine(end));
  if (std::FILE* f = std::fopen(kudlen::kDiaryFileName, "wb")) {
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) == 0 && written) kudlen_web_diary_changed(text.c_str());
  }
}

// The texts the game draws, line by line, to the page's text for screen readers (live_text.js).
EM_JS(void, kudlen_web_screen_text, (const char* line), {
  if (Module.screenText) Module.screenText(UTF8ToString(line));
});

// The help page is on the screen (shown) or gone again: the page shows its text beside the
// picture meanwhile (help_text.js).
EM_JS(void, kudlen_web_help_page, (bool shown), {
  if (Module.helpPage) Module.helpPage(shown);
});

}  // namespace

// The page's calls, made while the game sleeps.
extern "C" {

// A keydown; true when the game took it. `modifiers` packs kudlen::web::DomModifier bits.
EMSCRIPTEN_KEEPALIVE bool kudlen_web_key(const char* code, const char* key, int modifiers) {
  if (!services) return false;
  const kudlen::web::DomKey dom = kudlen::web::PackedDomKey(code, key, modifiers);
  if (recording) recording->Key(kudlen::web::MapKey(dom));
  return services->Key(dom);
}

// How many keys wait in the keyboard buffer for the game to read them.
EMSCRIPTEN_KEEPALIVE int kudlen_web_keys_waiting() {
  return services ? int(services->KeysWaiting()) : 0;
}

// The help page's text, a paragraph a line, as the page shows it beside the picture.
EMSCRIPTEN_KEEPALIVE const char* kudlen_web_help_text() {
  static const std::string text = kudlen::page::HelpPageParagraphs();
  return text.c_str();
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

// The page's arguments: --speaker-log (keep the speaker log), --record (record this game).
int main(int argc, char** argv) {
  bool keep_speaker_log = false, record = false;
  for (int i = 1; i < argc; ++i) {
    keep_speaker_log |= std::string_view(argv[i]) == "--speaker-log";
    record |= std::string_view(argv[i]) == "--record";
  }
  std::string why;
  int code = kudlen::kExitNoGraphics;
  kudlen::ListenToFileChanges(SaveFileChanged);
  if (chdir(kGameFolder.c_str()) != 0) {
    why = "the game's folder is missing";
  } else {
    static kudlen::Screen screen;
    static kudlen::web::WebServices io(keep_speaker_log);
    static kudlen::page::ScreenText reader(
        [](std::string_view line) { kudlen_web_screen_text(std::string(line).c_str()); }, &screen);
    reader.OnHelpPage(kudlen_web_help_page);
    screen.SetTextListener([](int x, int y, std::string_view text) { reader.Drawn(x, y, text); });
    static kudlen::recording::PageRecording recorder;
    if (record) {
      recorder.Start();
      recording = &recorder;
    }
    services = &io;
    code = kudlen::RunGame(screen, io, "kudlen", &why, KeepDiary);
    if (recording) recorder.End();
    io.Show();
  }
  std::fflush(stdout);
  kudlen_web_ended(code, code == kudlen::kExitNoGraphics ? why.c_str() : "");
  return code;
}
