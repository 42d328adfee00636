// kudlen-replay: the game run headless against a virtual clock and a script of keys, writing
// screenshots and the speaker log. Tests, screenshots and bug reports drive the game through it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/game.h"
#include "files/png_file.h"
#include "frontend/title_icon.h"
#include "platform/headless/headless_services.h"
#include "recording/recorded_game.h"

namespace {

constexpr const char* kUsage =
    "usage: kudlen-replay [--dir DIR] [--clock \"YYYY-MM-DD HH:MM:SS\"] [--keys LIST]\n"
    "                     [--screenshot FILE.png] [--shots DIR] [--shot-at MS,MS,...]\n"
    "                     [--tones FILE] [--icon SIZE] [--play FILE]\n"
    "Runs Kudlen headless: pauses advance a virtual clock, keys come from LIST.\n"
    "  --dir DIR         the game's current directory (default: the current directory)\n"
    "  --clock TIME      the virtual local time at the start (default: now)\n"
    "  --keys LIST       comma-separated keys: enter esc space tab backspace left right up down\n"
    "                    home end pgup pgdn ins del f1..f12 alt+f1..alt+f10 ctrl+break comma,\n"
    "                    a printable character, CODE or 0:CODE; KEY@MS presses it at MS\n"
    "  --screenshot FILE the screen at the end of the run, as PNG\n"
    "  --shots DIR       DIR/wait-0001.png ... at every key wait; with --shot-at also "
    "DIR/at-MS.png\n"
    "  --tones FILE      the speaker log: \"MS on HZ\" and \"MS off\" lines\n"
    "  --icon SIZE       --screenshot is the game's SIZE x SIZE icon, made from the title\n"
    "                    picture that a run without keys ends on\n"
    "  --play FILE       the clock and the keys of a game recorded with kudlen --record FILE\n"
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

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".", clock, keys, screenshot, shots, shot_at, tones, icon, play;
  bool have_clock = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("kudlen-replay %s\n", KUDLEN_VERSION);
      return 0;
    }
    std::string* target = arg == "--dir"          ? &dir
                          : arg == "--clock"      ? &clock
                          : arg == "--keys"       ? &keys
                          : arg == "--screenshot" ? &screenshot
                          : arg == "--shots"      ? &shots
                          : arg == "--shot-at"    ? &shot_at
                          : arg == "--tones"      ? &tones
                          : arg == "--icon"       ? &icon
                          : arg == "--play"       ? &play
                                                  : nullptr;
    if (!target) return Fail("unknown option " + arg + " (see --help)");
    if (i + 1 >= argc) return Fail(arg + " needs a value");
    *target = argv[++i];
    if (target == &clock) have_clock = true;
  }
  std::string error;
  if (!play.empty()) {
    if (have_clock || !keys.empty()) return Fail("--play gives the clock and the keys itself");
    std::ifstream in(play);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return Fail("cannot read " + play);
    auto game = kudlen::recording::ParseRecordedGame(text.str(), &error);
    if (!game) return Fail(play + ": " + error);
    clock = game->clock;
    keys = game->keys;
    have_clock = true;
  }
  auto script = kudlen::headless::ParseKeyList(keys, &error);
  if (!script) return Fail(error);
  int64_t start = kudlen::headless::LocalNowSeconds();
  if (have_clock) {
    auto parsed = kudlen::headless::ParseClock(clock);
    if (!parsed) return Fail("malformed clock \"" + clock + "\" (want \"YYYY-MM-DD HH:MM:SS\")");
    start = *parsed;
  }
  std::vector<int64_t> moments;
  {
    std::stringstream list(shot_at);
    std::string item;
    while (std::getline(list, item, ',')) {
      char* end = nullptr;
      long long ms = std::strtoll(item.c_str(), &end, 10);
      if (item.empty() || *end || ms < 0)
        return Fail("malformed --shot-at moment \"" + item + "\"");
      moments.push_back(ms);
    }
  }
  if (!moments.empty() && shots.empty()) return Fail("--shot-at needs --shots DIR");
  int icon_size = 0;
  if (!icon.empty()) {
    char* end = nullptr;
    const long size = std::strtol(icon.c_str(), &end, 10);
    if (*end || size < 16 || size > 1024) return Fail("--icon wants a size from 16 to 1024");
    if (screenshot.empty()) return Fail("--icon needs --screenshot FILE.png");
    icon_size = int(size);
  }
  screenshot = Absolute(screenshot);
  shots = Absolute(shots);
  tones = Absolute(tones);
  if (chdir(dir.c_str()) != 0) return Fail("cannot enter directory " + dir);

  kudlen::Screen screen;
  kudlen::headless::HeadlessServices io(screen, std::move(*script), start);
  io.SetShotsDirectory(shots);
  io.SetShotMoments(std::move(moments));
  // The speaker log goes to its file as the game plays; without --tones it is not kept at all.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> tone_file(
      tones.empty() ? nullptr : std::fopen(tones.c_str(), "w"), std::fclose);
  if (!tones.empty() && !tone_file) return Fail("cannot write " + tones);
  io.StreamToneLog(tone_file.get());
  const int code = kudlen::RunGame(screen, io, "kudlen-replay");
  io.FinishShots();
  const bool shot_written =
      screenshot.empty() ||
      (icon_size ? kudlen::frontend::WriteIconPng(
                       screenshot, kudlen::frontend::TitleIcon(screen.pixels(), icon_size),
                       icon_size, io.palette())
                 : kudlen::WritePng(screenshot, screen.pixels(), io.palette()));
  if (!shot_written) std::fprintf(stderr, "kudlen-replay: cannot write %s\n", screenshot.c_str());
  if (tone_file && (!io.tone_log_written() || std::fclose(tone_file.release()) != 0))
    std::fprintf(stderr, "kudlen-replay: cannot write %s\n", tones.c_str());
  std::fflush(stdout);
  return code;
}
