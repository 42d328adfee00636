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
#include "frontend/command_line.h"
#include "frontend/game_folder.h"
#include "frontend/game_outputs.h"
#include "frontend/title_icon.h"
#include "page/screen_text.h"
#include "platform/headless/headless_services.h"
#include "recording/desktop/play_setup.h"
#include "status/diary/diary_file.h"

namespace {

using kudlen::Failure;
using kudlen::Result;

// The synopsis of --help; the options' lines follow it, from the table in main.
constexpr const char* kSynopsis =
    "usage: kudlen-replay [--dir DIR] [--clock \"YYYY-MM-DD HH:MM:SS\"] [--keys LIST]\n"
    "                     [--screenshot FILE.png] [--shots DIR] [--shot-at MS,MS,...]\n"
    "                     [--speaker-log FILE] [--icon SIZE] [--play FILE [--replace-save]]\n"
    "Runs Kudlen headless: pauses advance a virtual clock, keys come from LIST.\n";
constexpr const char* kEnding =
    "When the keys run out while the game waits for one, the run ends with exit code 3.\n";

// Returns the exit code 2, so that a check can end main with "return Fail(...)" and a failure
// after the game can put it in place of the game's own code.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kudlen-replay: %s\n", message.c_str());
  return 2;
}

// --shot-at's moments, "MS,MS,...".
Result<> ParseMoments(const std::string& list, std::vector<int64_t>& moments) {
  std::stringstream items(list);
  std::string item;
  // An empty item between two commas is refused, but getline yields nothing after a last comma, so
  // "100," is the one moment 100.
  while (std::getline(items, item, ',')) {
    char* end = nullptr;
    const long long ms = std::strtoll(item.c_str(), &end, 10);
    // A character left at *end means that the item is not a number throughout, as in "12x".
    if (item.empty() || *end || ms < 0) return Failure{"has a malformed moment \"" + item + "\""};
    moments.push_back(ms);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  namespace frontend = kudlen::frontend;
  kudlen::PrepareProcess();

  // Parse.
  std::string dir = ".", clock, keys, screenshot, shots, tones, screen_text, play, fault_trace;
  std::string diary;
  std::vector<int64_t> moments;
  int icon_size = 0;
  bool have_clock = false, replace_save = false, help = false, version = false;
  std::optional<kudlen::FaultPlan> plan;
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
      {"--diary", "FILE",
       "append the game's line to the diary FILE when it ends, as the game\n"
       "keeps its kudlen-diary.csv (without it: no diary)",
       frontend::StoreText(diary)},
      {"--fault", "CALL:N:E",
       "for tests: the N-th open, read, write, fsync, rename or unlink of the\n"
       "file services fails with errno E, or with E \"exit\" the run ends there\n"
       "at once with exit code 137, as a kill would end it",
       [&](const std::string& value) -> Result<> {
         auto parsed = kudlen::ParseFaultPlan(value);
         if (!parsed) return Failure{parsed.reason()};
         plan = *parsed;
         return {};
       }},
      {"--fault-trace", "FILE", "for tests: every such call, one \"CALL NAME\" line each",
       frontend::StoreText(fault_trace)},
      {"--icon", "SIZE",
       "--screenshot is the game's SIZE x SIZE icon, made from the title\n"
       "picture that a run without keys ends on",
       frontend::StoreWholeNumber(icon_size, 16, 1024)},
      {"--play", "FILE",
       "the game recorded with kudlen --record FILE: its clock, its keys, and\n"
       "the save it started from, which DIR is given (missing data files are\n"
       "copied in too); a DIR that holds another save is refused",
       frontend::StoreText(play)},
      {"--replace-save", nullptr, "with --play: replace the save DIR holds with the recording's",
       frontend::SetFlag(replace_save)},
      {"--help", nullptr, "this help", frontend::SetFlag(help), "-h"},
      {"--version", nullptr, "the version", frontend::SetFlag(version)},
  };
  if (auto parsed = frontend::ParseCommandLine(argc, argv, table); !parsed)
    return frontend::CommandLineError("kudlen-replay", parsed.reason());
  if (help) {
    std::printf("%s%s%s", kSynopsis, frontend::OptionHelp(table).c_str(), kEnding);
    return 0;
  }
  if (version) return kudlen::frontend::PrintVersion("kudlen-replay", KUDLEN_VERSION);

  // Check.
  std::optional<kudlen::recording::RecordedGame> game;
  if (!play.empty()) {
    if (have_clock || !keys.empty()) return Fail("--play gives the clock and the keys itself");
    kudlen::Result<kudlen::recording::RecordedGame> read = kudlen::recording::ReadRecording(play);
    if (!read) return Fail(read.reason());
    game = std::move(*read);
    clock = game->clock;
    keys = game->keys;  // a recording of the first version; this version's are read as it plays
    have_clock = true;
  } else if (replace_save) {
    return Fail("--replace-save goes with --play");
  }
  auto script = kudlen::ParseKeyList(keys);
  if (!script) return Fail(script.reason());
  int64_t start = kudlen::headless::LocalNowSeconds();
  if (have_clock) {
    auto parsed = kudlen::headless::ParseClock(clock);
    if (!parsed)
      return Fail("malformed clock \"" + clock + "\" (want \"YYYY-MM-DD HH:MM:SS\", a year from " +
                  std::to_string(kudlen::headless::kFirstYear) + " to " +
                  std::to_string(kudlen::headless::kLastYear) + ")");
    start = *parsed;
  }
  if (!moments.empty() && shots.empty()) return Fail("--shot-at needs --shots DIR");
  if (icon_size && screenshot.empty()) return Fail("--icon needs --screenshot FILE.png");
  // Every output under the one rule, checked before anything is written: never over the save or a
  // data file of the folder the run plays in or of the current one.
  const std::string folder = kudlen::frontend::Absolute(dir);
  const kudlen::OutputRule rule = kudlen::frontend::GameOutputRule(folder);
  screenshot = kudlen::frontend::Absolute(screenshot);
  shots = kudlen::frontend::Absolute(shots);
  tones = kudlen::frontend::Absolute(tones);
  fault_trace = kudlen::frontend::Absolute(fault_trace);
  screen_text = kudlen::frontend::Absolute(screen_text);
  // The diary is checked when it is written, at the game's end, as the game checks its own: one
  // that may not be written is told then, and never stops the game.
  diary = kudlen::frontend::Absolute(diary);
  const kudlen::OutputRule diary_rule = kudlen::frontend::DiaryOutputRule(folder);
  if (const std::string refused =
          kudlen::frontend::RefusedOutput(rule, {{"--screenshot", screenshot},
                                                 {"--shots", shots},
                                                 {"--speaker-log", tones},
                                                 {"--fault-trace", fault_trace},
                                                 {"--screen-text", screen_text}});
      !refused.empty())
    return Fail(refused);
  if (chdir(dir.c_str()) != 0) return Fail("cannot enter directory " + dir);
  // One game at a time in a folder, a replayed one too.
  kudlen::FolderLock lock;
  const kudlen::Result<kudlen::FolderLock::Taking> taken = lock.Take(".");
  if (!taken) return Fail(taken.reason());
  if (taken->outcome == kudlen::FolderLock::Outcome::kHeld)
    return Fail(kudlen::AlreadyRunning(taken->where.empty() ? folder : taken->where));
  // The outputs that are opened at once: one that cannot be written ends the run before the game
  // plays (a FIFO that no program reads among them).
  std::string error;
  const auto open = [&](const std::string& path, std::unique_ptr<kudlen::OutputFile>* out) {
    if (path.empty()) return true;
    kudlen::Result<std::unique_ptr<kudlen::OutputFile>> opened =
        kudlen::OutputFile::OpenWhole(path, rule);
    if (!opened) {
      error = kudlen::CannotWrite(path, opened.reason());
      return false;
    }
    *out = std::move(*opened);
    return true;
  };
  std::unique_ptr<kudlen::OutputFile> tone_file, shot_file, trace_file, text_file;
  if (!open(tones, &tone_file) || !open(screenshot, &shot_file) ||
      !open(fault_trace, &trace_file) || !open(screen_text, &text_file))
    return Fail(error);
  if (!shots.empty() && access(shots.c_str(), W_OK | X_OK) != 0)
    return Fail("cannot write into " + shots + ": " + std::strerror(errno));
  kudlen::frontend::SweepDataFileCopies(".");
  if (game) {
    // The folder the recorded game was played in: its save (a folder holding another is refused
    // before anything is touched), and the data files it lacks.
    if (const std::string why = kudlen::recording::SetUpSave(*game, replace_save); !why.empty())
      return Fail(why);
    // The folder is there already (the run entered it): only a copy can fail.
    const kudlen::Result<std::string> stocked = kudlen::frontend::StockFolder(
        ".",
        kudlen::frontend::FindDataDirectory(kudlen::frontend::ProgramDirectory(), KUDLEN_DATA_DIR),
        kudlen::frontend::Refresh::kWhenMissing);
    if (stocked && !stocked->empty()) return Fail("cannot copy the data files: " + *stocked);
    if (const std::string cut = kudlen::recording::CutNotice(play, *game); !cut.empty())
      std::fprintf(stderr, "kudlen-replay: %s\n", cut.c_str());
  }
  kudlen::SetFaultPlan(plan);
  kudlen::SetFaultTrace(trace_file ? trace_file->stream() : nullptr);

  kudlen::Screen screen;
  // A recording's keys are read from it as the game comes to them; --keys are a list.
  std::optional<kudlen::recording::RecordedKeys> recorded;
  if (game && game->file) recorded.emplace(*game);
  kudlen::headless::HeadlessServices io =
      recorded ? kudlen::headless::HeadlessServices(*recorded, start)
               : kudlen::headless::HeadlessServices(std::move(*script), start);
  io.SetShotsDirectory(shots, rule);
  io.SetShotMoments(std::move(moments));
  // The speaker log goes to its file as the game plays; without --speaker-log it is not kept.
  io.StreamToneLog(tone_file ? tone_file->stream() : nullptr);
  kudlen::page::ScreenText reader(
      [&](std::string_view line) {
        std::fprintf(text_file->stream(), "%.*s\n", int(line.size()), line.data());
      },
      &screen);
  if (text_file)
    screen.SetTextListener([&](int x, int y, std::string_view text) { reader.Drawn(x, y, text); });
  // The diary, as the game keeps it: its line after the save; a diary not written is told, and
  // the exit code stays the game's.
  const auto keep_diary = [&](const kudlen::GameEnd& end) {
    if (const std::string why = kudlen::status::AppendToDiaryFile(diary, end, diary_rule);
        !why.empty())
      std::fprintf(stderr, "kudlen-replay: the diary %s is left as it was: %s\n", diary.c_str(),
                   why.c_str());
  };
  int code = kudlen::RunGame(screen, io, "kudlen-replay", nullptr,
                             diary.empty() ? kudlen::GameEndHook() : keep_diary);
  kudlen::SetFaultTrace(nullptr);
  if (recorded && recorded->changed())
    code = Fail(play + " changed while it was played: its keys ended where it no longer held them");
  io.FinishShots();
  if (!io.failed_shot().empty()) code = Fail(io.failed_shot());
  if (shot_file) {
    const kudlen::Result<> written =
        icon_size
            ? kudlen::WritePng(*shot_file, kudlen::frontend::TitleIcon(screen.pixels(), icon_size),
                               icon_size, icon_size, io.palette())
            : kudlen::WritePng(*shot_file, screen.pixels(), kudlen::Screen::kWidth,
                               kudlen::Screen::kHeight, io.palette());
    if (!written) code = Fail(kudlen::CannotWrite(screenshot, written.reason()));
  }
  const auto commit = [&](std::unique_ptr<kudlen::OutputFile>& file, const std::string& path) {
    if (!file) return;
    if (const kudlen::Result<> committed = file->Commit(); !committed)
      code = Fail(kudlen::CannotWrite(path, committed.reason()));
  };
  if (tone_file && !io.tone_log_written())
    code = Fail(kudlen::CannotWrite(tones, "a write failed"));
  else
    commit(tone_file, tones);
  commit(trace_file, fault_trace);
  screen.SetTextListener(nullptr);
  commit(text_file, screen_text);
  return code;
}
