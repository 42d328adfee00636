// kudlen-replay: the game run headless against a virtual clock and a script of keys, writing
// screenshots and the speaker log. Tests, screenshots and bug reports drive the game through it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/game.h"
#include "files/file_faults.h"
#include "files/folder_lock.h"
#include "files/output_file.h"
#include "files/png_file.h"
#include "files/process_start.h"
#include "frontend/game_folder.h"
#include "frontend/game_outputs.h"
#include "frontend/title_icon.h"
#include "platform/headless/headless_services.h"
#include "recording/desktop/play_setup.h"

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
    "  --fault CALL:N:E  for tests: the N-th open, read, write, fsync, rename or unlink of the\n"
    "                    file services fails with errno E, or with E \"exit\" the run ends there\n"
    "                    at once with exit code 137, as a kill would end it\n"
    "  --fault-trace FILE  for tests: every such call, one \"CALL NAME\" line each\n"
    "  --icon SIZE       --screenshot is the game's SIZE x SIZE icon, made from the title\n"
    "                    picture that a run without keys ends on\n"
    "  --play FILE       the game recorded with kudlen --record FILE: its clock, its keys, and\n"
    "                    the save it started from, which DIR is given (missing data files are\n"
    "                    copied in too); a DIR that holds another save is refused\n"
    "  --replace-save    with --play: replace the save DIR holds with the recording's\n"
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
  kudlen::PrepareProcess();
  std::string dir = ".", clock, keys, screenshot, shots, shot_at, tones, icon, play, fault,
              fault_trace;
  bool have_clock = false, replace_save = false;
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
    if (arg == "--replace-save") {
      replace_save = true;
      continue;
    }
    std::string* target = arg == "--dir"           ? &dir
                          : arg == "--clock"       ? &clock
                          : arg == "--keys"        ? &keys
                          : arg == "--screenshot"  ? &screenshot
                          : arg == "--shots"       ? &shots
                          : arg == "--shot-at"     ? &shot_at
                          : arg == "--tones"       ? &tones
                          : arg == "--icon"        ? &icon
                          : arg == "--play"        ? &play
                          : arg == "--fault"       ? &fault
                          : arg == "--fault-trace" ? &fault_trace
                                                   : nullptr;
    if (!target) return Fail("unknown option " + arg + " (see --help)");
    if (i + 1 >= argc) return Fail(arg + " needs a value");
    *target = argv[++i];
    if (target == &clock) have_clock = true;
  }
  std::string error;
  std::optional<kudlen::recording::RecordedGame> game;
  if (!play.empty()) {
    if (have_clock || !keys.empty()) return Fail("--play gives the clock and the keys itself");
    game = kudlen::recording::ReadRecording(play, &error);
    if (!game) return Fail(error);
    clock = game->clock;
    keys = game->keys;
    have_clock = true;
  } else if (replace_save) {
    return Fail("--replace-save goes with --play");
  }
  auto script = kudlen::ParseKeyList(keys, &error);
  if (!script) return Fail(error);
  int64_t start = kudlen::headless::LocalNowSeconds();
  if (have_clock) {
    auto parsed = kudlen::headless::ParseClock(clock);
    if (!parsed)
      return Fail("malformed clock \"" + clock + "\" (want \"YYYY-MM-DD HH:MM:SS\", a year from " +
                  std::to_string(kudlen::headless::kFirstYear) + " to " +
                  std::to_string(kudlen::headless::kLastYear) + ")");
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
  std::optional<kudlen::FaultPlan> plan;
  if (!fault.empty()) {
    plan = kudlen::ParseFaultPlan(fault);
    if (!plan)
      return Fail("malformed --fault \"" + fault + "\" (want CALL:N:ERRNO or CALL:N:exit)");
  }
  // Every output under the one rule, checked before anything is written: never over the save or a
  // data file of the folder the run plays in or of the current one.
  const std::string folder = Absolute(dir);
  const kudlen::OutputRule rule = kudlen::frontend::GameOutputRule(folder);
  screenshot = Absolute(screenshot);
  shots = Absolute(shots);
  tones = Absolute(tones);
  fault_trace = Absolute(fault_trace);
  if (const std::string refused =
          kudlen::frontend::RefusedOutput(rule, {{"--screenshot", screenshot},
                                                 {"--shots", shots},
                                                 {"--tones", tones},
                                                 {"--fault-trace", fault_trace}});
      !refused.empty())
    return Fail(refused);
  if (chdir(dir.c_str()) != 0) return Fail("cannot enter directory " + dir);
  // One game at a time in a folder, a replayed one too.
  kudlen::FolderLock lock;
  switch (lock.Take(".", &error)) {
    case kudlen::FolderLock::Result::kTaken:
    case kudlen::FolderLock::Result::kUnsupported:
      break;
    case kudlen::FolderLock::Result::kHeld:
      return Fail(kudlen::AlreadyRunning(folder));
    case kudlen::FolderLock::Result::kFailed:
      return Fail(error);
  }
  // The outputs that are opened at once: one that cannot be written ends the run before the game
  // plays (a FIFO that no program reads among them).
  const auto open = [&](const std::string& path, std::unique_ptr<kudlen::OutputFile>* out) {
    if (path.empty()) return true;
    *out = kudlen::OutputFile::OpenWhole(path, rule, &error);
    if (!*out) error = kudlen::CannotWrite(path, error);
    return *out != nullptr;
  };
  std::unique_ptr<kudlen::OutputFile> tone_file, shot_file, trace_file;
  if (!open(tones, &tone_file) || !open(screenshot, &shot_file) || !open(fault_trace, &trace_file))
    return Fail(error);
  if (!shots.empty() && access(shots.c_str(), W_OK | X_OK) != 0)
    return Fail("cannot write into " + shots + ": " + std::strerror(errno));
  if (game) {
    // The folder the recorded game was played in: its save (a folder holding another is refused
    // before anything is touched), and the data files it lacks.
    if (const std::string why = kudlen::recording::SetUpSave(*game, replace_save); !why.empty())
      return Fail(why);
    std::string made, warning;
    kudlen::frontend::StockFolder(
        ".",
        kudlen::frontend::FindDataDirectory(kudlen::frontend::ProgramDirectory(), KUDLEN_DATA_DIR),
        kudlen::frontend::Refresh::kWhenMissing, &made, &warning);
    if (!warning.empty()) return Fail("cannot copy the data files: " + warning);
    if (const std::string cut = kudlen::recording::CutNotice(play, *game); !cut.empty())
      std::fprintf(stderr, "kudlen-replay: %s\n", cut.c_str());
  }
  kudlen::SetFaultPlan(plan);
  kudlen::SetFaultTrace(trace_file ? trace_file->stream() : nullptr);

  kudlen::Screen screen;
  kudlen::headless::HeadlessServices io(screen, std::move(*script), start);
  io.SetShotsDirectory(shots, rule);
  io.SetShotMoments(std::move(moments));
  // The speaker log goes to its file as the game plays; without --tones it is not kept at all.
  io.StreamToneLog(tone_file ? tone_file->stream() : nullptr);
  int code = kudlen::RunGame(screen, io, "kudlen-replay");
  kudlen::SetFaultTrace(nullptr);
  io.FinishShots();
  if (!io.failed_shot().empty()) code = Fail(io.failed_shot());
  std::string why;
  if (shot_file) {
    const bool written =
        icon_size
            ? kudlen::WritePng(*shot_file, kudlen::frontend::TitleIcon(screen.pixels(), icon_size),
                               icon_size, icon_size, io.palette(), &why)
            : kudlen::WritePng(*shot_file, screen.pixels(), kudlen::Screen::kWidth,
                               kudlen::Screen::kHeight, io.palette(), &why);
    if (!written) code = Fail(kudlen::CannotWrite(screenshot, why));
  }
  if (tone_file && (!io.tone_log_written() || !tone_file->Commit(&why)))
    code = Fail(kudlen::CannotWrite(tones, io.tone_log_written() ? why : "a write failed"));
  if (trace_file && !trace_file->Commit(&why)) code = Fail(kudlen::CannotWrite(fault_trace, why));
  return code;
}
