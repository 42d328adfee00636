// kudlen-replay: the game run headless against a virtual clock and a script of keys, writing
// screenshots and the speaker log. Tests, screenshots and bug reports drive the game through it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/game.h"
#include "files/file_faults.h"
#include "files/output_file.h"
#include "files/png_file.h"
#include "files/process_start.h"
#include "frontend/command_line.h"
#include "frontend/title_icon.h"
#include "page/screen_text.h"
#include "pet/save_file.h"
#include "platform/headless/headless_services.h"
#include "recording/recorded_game.h"

namespace {

using kudlen::Failure;
using kudlen::Result;

// The synopsis of --help; the options' lines follow it, from the table in main.
constexpr const char* kSynopsis =
    "usage: kudlen-replay [--dir DIR] [--clock \"YYYY-MM-DD HH:MM:SS\"] [--keys LIST]\n"
    "                     [--screenshot FILE.png] [--shots DIR] [--shot-at MS,MS,...]\n"
    "                     [--speaker-log FILE] [--icon SIZE] [--play FILE]\n"
    "Runs Kudlen headless: pauses advance a virtual clock, keys come from LIST.\n";
constexpr const char* kEnding =
    "When the keys run out while the game waits for one, the run ends with exit code 3.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "kudlen-replay: %s\n", message.c_str());
  return 2;
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// --shot-at's moments, "MS,MS,...".
Result<> ParseMoments(const std::string& list, std::vector<int64_t>& moments) {
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    char* end = nullptr;
    const long long ms = std::strtoll(item.c_str(), &end, 10);
    if (item.empty() || *end || ms < 0) return Failure{"has a malformed moment \"" + item + "\""};
    moments.push_back(ms);
  }
  return {};
}

// An output of the run beside the screenshot, opened before the game runs: a target that cannot
// take it ends the run at once, and the save, which it would empty, is refused. None without a
// path.
using OutputFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
Result<OutputFile> OpenRunOutput(const std::string& path, const std::string& what) {
  if (path.empty()) return OutputFile(nullptr, std::fclose);
  const Result<std::FILE*> opened = kudlen::OpenOutputFile(path, kudlen::IsSaveFile);
  if (!opened) return Failure{"cannot write " + what + " " + path + ": " + opened.reason()};
  return OutputFile(*opened, std::fclose);
}

// The clock and the keys of a game recorded with kudlen --record.
Result<kudlen::recording::RecordedGame> ReadRecordedGame(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) return Failure{"cannot read " + path};
  auto game = kudlen::recording::ParseRecordedGame(text.str());
  if (!game) return Failure{path + ": " + game.reason()};
  return game;
}

}  // namespace

int main(int argc, char** argv) {
  namespace frontend = kudlen::frontend;
  kudlen::PrepareProcess();

  // Parse.
  std::string dir = ".", clock, keys, screenshot, shots, tones, screen_text, play, fault_trace;
  std::vector<int64_t> moments;
  int icon_size = 0;
  bool have_clock = false, help = false, version = false;
  const frontend::Option table[] = {
      {"--dir", "DIR", "the game's current directory (default: the current directory)",
       frontend::StoreText(dir)},
      {"--clock", "TIME", "the virtual local time at the start (default: now)",
       [&](const std::string& value) -> Result<> {
         clock = value;
         have_clock = true;
         return {};
       }},
      {"--keys", "LIST",
       "comma-separated keys: enter esc space tab backspace left right up down\n"
       "home end pgup pgdn ins del f1..f12 alt+f1..alt+f10 ctrl+break comma,\n"
       "a printable character, CODE or 0:CODE; KEY@MS presses it at MS",
       frontend::StoreText(keys)},
      {"--screenshot", "FILE", "the screen at the end of the run, as PNG",
       frontend::StoreText(screenshot)},
      {"--shots", "DIR",
       "DIR/wait-0001.png ... at every key wait; with --shot-at also DIR/at-MS.png",
       frontend::StoreText(shots)},
      {"--shot-at", "MS,...", "the moments of --shots' DIR/at-MS.png",
       [&](const std::string& value) { return ParseMoments(value, moments); }},
      {"--speaker-log", "FILE",
       "the speaker log: \"MS on HZ\" and \"MS off\" lines (by its old name,\n"
       "--tones FILE)",
       frontend::StoreText(tones), "--tones"},
      {"--screen-text", "FILE",
       "what the game writes on its screen, a line each, as the page says it\n"
       "to a screen reader",
       frontend::StoreText(screen_text)},
      {"--fault", "CALL:N:E",
       "for tests: the N-th open, read, write, fsync, rename or unlink of the\n"
       "file services fails with errno E, or with E \"exit\" the run ends there\n"
       "at once with exit code 137, as a kill would end it",
       [](const std::string& value) -> Result<> {
         auto plan = kudlen::ParseFaultPlan(value);
         if (!plan) return Failure{plan.reason()};
         kudlen::SetFaultPlan(*plan);
         return {};
       }},
      {"--fault-trace", "FILE", "for tests: every such call, one \"CALL NAME\" line each",
       frontend::StoreText(fault_trace)},
      {"--icon", "SIZE",
       "--screenshot is the game's SIZE x SIZE icon, made from the title\n"
       "picture that a run without keys ends on",
       frontend::StoreWholeNumber(icon_size, 16, 1024)},
      {"--play", "FILE", "the clock and the keys of a game recorded with kudlen --record FILE",
       frontend::StoreText(play)},
      {"--help", nullptr, "this help", frontend::SetFlag(help), "-h"},
      {"--version", nullptr, "the version", frontend::SetFlag(version)},
  };
  if (auto parsed = frontend::ParseCommandLine(argc, argv, table); !parsed)
    return frontend::CommandLineError("kudlen-replay", parsed.reason());
  if (help) {
    std::printf("%s%s%s", kSynopsis, frontend::OptionHelp(table).c_str(), kEnding);
    return 0;
  }
  if (version) {
    std::printf("kudlen-replay %s\n", KUDLEN_VERSION);
    return 0;
  }

  // Check.
  if (!play.empty()) {
    if (have_clock || !keys.empty()) return Fail("--play gives the clock and the keys itself");
    auto game = ReadRecordedGame(play);
    if (!game) return Fail(game.reason());
    clock = game->clock;
    keys = game->keys;
    have_clock = true;
  }
  auto script = kudlen::ParseKeyList(keys);
  if (!script) return Fail(script.reason());
  int64_t start = kudlen::headless::LocalNowSeconds();
  if (have_clock) {
    auto parsed = kudlen::headless::ParseClock(clock);
    if (!parsed) return Fail(parsed.reason());
    start = *parsed;
  }
  if (!moments.empty() && shots.empty()) return Fail("--shot-at needs --shots DIR");
  if (icon_size && screenshot.empty()) return Fail("--icon needs --screenshot FILE.png");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(
      fault_trace.empty() ? nullptr : std::fopen(fault_trace.c_str(), "w"), std::fclose);
  if (!fault_trace.empty() && !trace)
    return Fail("cannot write " + fault_trace + ": " + std::strerror(errno));
  kudlen::SetFaultTrace(trace.get());
  screenshot = Absolute(screenshot);
  shots = Absolute(shots);
  tones = Absolute(tones);
  screen_text = Absolute(screen_text);
  if (chdir(dir.c_str()) != 0) return Fail("cannot enter directory " + dir);
  if (!shots.empty() && access(shots.c_str(), W_OK | X_OK) != 0)
    return Fail("cannot write into " + shots + ": " + std::strerror(errno));

  // Run.
  kudlen::Screen screen;
  kudlen::headless::HeadlessServices io(std::move(*script), start);
  io.SetShotsDirectory(shots);
  io.SetShotMoments(std::move(moments));
  // The speaker log goes to its file as the game plays; without --speaker-log it is not kept.
  Result<OutputFile> tone_opened = OpenRunOutput(tones, "the speaker log");
  if (!tone_opened) return Fail(tone_opened.reason());
  OutputFile tone_file = *std::move(tone_opened);
  io.StreamToneLog(tone_file.get());
  Result<OutputFile> text_opened = OpenRunOutput(screen_text, "the screen's text");
  if (!text_opened) return Fail(text_opened.reason());
  OutputFile text_file = *std::move(text_opened);
  kudlen::page::ScreenText reader([&](std::string_view line) {
    std::fprintf(text_file.get(), "%.*s\n", int(line.size()), line.data());
  });
  if (text_file)
    screen.SetTextListener([&](int x, int y, std::string_view text) { reader.Drawn(x, y, text); });
  int code = kudlen::RunGame(screen, io, "kudlen-replay");
  io.FinishShots();
  if (!io.failed_shot().empty()) code = Fail("cannot write " + io.failed_shot());
  const bool shot_written =
      screenshot.empty() ||
      (icon_size
           ? kudlen::WritePng(screenshot, kudlen::frontend::TitleIcon(screen.pixels(), icon_size),
                              icon_size, icon_size, io.palette())
           : kudlen::WritePng(screenshot, screen.pixels(), io.palette()));
  if (!shot_written) code = Fail("cannot write " + screenshot);
  if (tone_file && (!io.tone_log_written() || std::fclose(tone_file.release()) != 0))
    code = Fail("cannot write the speaker log " + tones);
  screen.SetTextListener(nullptr);
  if (text_file && std::fclose(text_file.release()) != 0)
    code = Fail("cannot write the screen's text " + screen_text);
  return code;
}
