// kudlen: the game in a window, with its sounds.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/game_files.h"
#include "driver/game.h"
#include "files/folder_lock.h"
#include "files/output_file.h"
#include "files/process_start.h"
#include "files/word_files.h"
#include "frontend/command_line.h"
#include "frontend/game_folder.h"
#include "frontend/game_outputs.h"
#include "frontend/title_icon.h"
#include "pet/save_file.h"
#include "platform/window/window_services.h"
#include "recording/desktop/game_recorder.h"
#include "status/calendar.h"
#include "status/chart.h"
#include "status/desktop/status_commands.h"
#include "status/diary/diary_file.h"

namespace {

// The synopsis of --help and what the game folder is; the options' lines follow them, from the
// table in main.
constexpr const char* kSynopsis =
    "usage: kudlen [--dir DIR] [--where] [--fullscreen] [--scale N] [--gpu] [--volume 0-100]\n"
    "              [--mute] [--record FILE] [--speaker clean|cone] [--speaker-log FILE]\n"
    "       kudlen [--dir DIR] --status [--format text|json]\n"
    "       kudlen [--dir DIR] --calendar FILE.ics [--days N] [--alarms]\n"
    "       kudlen [--dir DIR] --chart FILE.svg [--days N]\n"
    "       kudlen [--dir DIR] --remind\n";
std::string GameFolderText() {
  using namespace kudlen;
  return std::string("Kudlen, the puppy to look after. The game folder holds the pet, ") +
         kSaveFileName + ", and the data\nfiles " + kDriverFileName + " and " + kFontFileName +
         ". It is DIR with --dir; else the current directory when it\nholds " + kDriverFileName +
         "; else the player's own folder, $XDG_DATA_HOME/" + kGameFolderName +
         " (by default\n~/.local/share/" + kGameFolderName +
         "), made on first start and given the installed data files.\n";
}
constexpr const char* kEnvironment =
    "Environment: KUDLEN_SPEAKER_LOG=FILE (or, by its old name, KUDLEN_TONE_LOG) as\n"
    "--speaker-log FILE.\n";

// The speaker log's file and where it was named: the option, else the variable by its name, else
// by its old name.
struct SpeakerLogTarget {
  std::string path;
  std::string named_by;
};

SpeakerLogTarget ChooseSpeakerLog(const std::string& option) {
  if (!option.empty()) return {option, "--speaker-log"};
  for (const char* name : {"KUDLEN_SPEAKER_LOG", "KUDLEN_TONE_LOG"})
    if (const char* log = std::getenv(name); log && *log) return {log, name};
  return {};
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// Ctrl+C in the terminal and SIGTERM are taken on a thread of their own and handed to the game
// as a break and a close; every other thread keeps them blocked. The thread is stopped (by a
// SIGUSR1 of its own) before the services it hands them to are gone.
class SignalThread {
 public:
  explicit SignalThread(kudlen::window::WindowServices& io) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    thread_ = std::thread([this, &io] {
      for (;;) {
        int sig = 0;
        if (sigwait(&signals_, &sig) != 0) continue;
        if (stopping_) return;
        if (sig == SIGINT) io.Interrupt();
        if (sig == SIGTERM) io.Terminate();
      }
    });
  }
  ~SignalThread() {
    stopping_ = true;
    pthread_kill(thread_.native_handle(), SIGUSR1);
    thread_.join();
  }

 private:
  sigset_t signals_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  namespace frontend = kudlen::frontend;
  kudlen::PrepareProcess();

  // Parse.
  kudlen::window::WindowOptions options;
  std::optional<std::string> dir;
  std::string record, speaker_log;
  bool where = false, status = false, remind = false, help = false, version = false;
  auto format = kudlen::status::StatusFormat::kText;
  std::string calendar, chart;
  int days = kudlen::status::kCalendarDefaultDays;
  bool format_given = false, days_given = false, alarms = false;
  // A row's take that also notes that its option was given.
  const auto noting = [](bool& given, std::function<kudlen::Result<>(const std::string&)> take) {
    return [&given, take = std::move(take)](const std::string& value) {
      given = true;
      return take(value);
    };
  };
  const frontend::Option table[] = {
      {"--dir", "DIR", "play in DIR, as it is", frontend::StoreText(dir)},
      {"--where", nullptr, "print the game folder and leave", frontend::SetFlag(where)},
      {"--fullscreen", nullptr, "start full screen (Alt+Enter or F11 switch)",
       frontend::SetFlag(options.video.fullscreen)},
      {"--scale", "N",
       "the window N times the 640 x 480 picture (default, and at most: the\n"
       "largest that fits the screen with the window's frame)",
       frontend::StoreWholeNumber(options.video.scale, 1, 16)},
      {"--gpu", nullptr, "let the graphics card scale the picture (OpenGL; slower to start)",
       frontend::SetFlag(options.video.gpu)},
      {"--volume", "V", "speaker loudness, 0 to 100 (default 50)",
       frontend::StoreWholeNumber(options.speaker.volume, 0, 100)},
      {"--mute", nullptr, "no sound", frontend::SetFlag(options.mute)},
      {"--speaker", "S",
       "clean: the square wave as the PC made it (default); cone: as the PC's\n"
       "small speaker let it out, thin and buzzing",
       frontend::OneOf(options.speaker.sound, {{"clean", kudlen::window::SpeakerSound::kClean},
                                               {"cone", kudlen::window::SpeakerSound::kCone}})},
      {"--record", "FILE",
       "write the game to FILE as it is played (the start's date and time, the\n"
       "save it starts from, every key); kudlen-replay --play FILE plays it\n"
       "again, for a bug report",
       frontend::StoreFileName(record)},
      {"--speaker-log", "FILE",
       "write every speaker switch to FILE as \"MS on HZ\" and \"MS off\", MS the\n"
       "milliseconds since the start",
       frontend::StoreFileName(speaker_log)},
      {"--status", nullptr,
       "print the pet's numbers, today's uses and good hours, and what a start on\n"
       "each of the next days would cost; reads the save file, writes nothing",
       frontend::SetFlag(status)},
      {"--format", "F", "the report as text (default) or json (" KUDLEN_DOC_DIR "/status-json.md)",
       noting(format_given,
              frontend::OneOf(format, {{"text", kudlen::status::StatusFormat::kText},
                                       {"json", kudlen::status::StatusFormat::kJson}}))},
      {"--calendar", "FILE",
       "write the good hours of the next days, the last day a start costs\n"
       "nothing and the day a start would find the pet dead, as an iCalendar\n"
       "file to import into a calendar (\"-\": standard output)",
       frontend::StoreFileName(calendar)},
      {"--chart", "FILE",
       "draw health, weight and love over the last days (from the diary,\n"
       "kudlen-diary.csv) and a start on each of the next days, as an SVG\n"
       "picture (\"-\": standard output)",
       frontend::StoreFileName(chart)},
      {"--days", "N",
       "the calendar's days, 1 to 366 (default 7), or the chart's past days\n"
       "(default 30)",
       noting(days_given, frontend::StoreWholeNumber(days, 1, kudlen::status::kCalendarMaxDays))},
      {"--alarms", nullptr,
       "the calendar rings at each good hour too (it always rings the evening\n"
       "before and the morning of a day a start costs or would find the pet dead)",
       frontend::SetFlag(alarms)},
      {"--remind", nullptr,
       "one desktop notification, the dangers first (a start tomorrow that finds\n"
       "the pet dead, 31 December, a start that costs, the last free day, a low\n"
       "health), then the actions in a good hour; reads the save file, writes\n"
       "nothing (kudlen-remind.timer runs it)",
       frontend::SetFlag(remind)},
      {"--help", nullptr, "this help, and the game folder a start would use now",
       frontend::SetFlag(help), "-h"},
      {"--version", nullptr, "the version", frontend::SetFlag(version)},
  };
  if (auto parsed = frontend::ParseCommandLine(argc, argv, table); !parsed)
    return frontend::CommandLineError("kudlen", parsed.reason());
  const auto folder = frontend::ChooseGameFolder(dir);
  if (help) {
    std::printf("%s%s%s%s", kSynopsis, GameFolderText().c_str(),
                frontend::OptionHelp(table).c_str(), kEnvironment);
    std::printf("Game folder now: %s (%s)\n", folder.path.c_str(),
                frontend::ReasonText(folder.reason));
    return 0;
  }
  if (version) return frontend::PrintVersion("kudlen", KUDLEN_VERSION);
  if (where) {
    std::printf("%s\n", folder.path.c_str());
    return folder.path.empty();
  }
  if (int(status) + int(!calendar.empty()) + int(!chart.empty()) + int(remind) > 1)
    return frontend::CommandLineError(
        "kudlen", "--status, --calendar, --chart and --remind go one at a time");
  if (format_given && !status)
    return frontend::CommandLineError("kudlen", "--format goes with --status");
  if (days_given && calendar.empty() && chart.empty())
    return frontend::CommandLineError("kudlen", "--days goes with --calendar or --chart");
  if (alarms && calendar.empty())
    return frontend::CommandLineError("kudlen", "--alarms goes with --calendar");
  // The reports on standard output never go over the pet that standard output may be open on.
  if (status || calendar == "-" || chart == "-") {
    const std::string refused = frontend::RefusedStandardOutput(
        frontend::GameOutputRule(folder.path), status            ? "--status"
                                               : calendar == "-" ? "--calendar"
                                                                 : "--chart");
    if (!refused.empty()) return frontend::CommandLineError("kudlen", refused);
  }
  if (status) return kudlen::status::PrintStatus(folder.path, format);
  if (!calendar.empty()) {
    const kudlen::OutputRule rule = frontend::GameOutputRule(folder.path);
    if (const std::string refused = frontend::RefusedOutput(rule, {{"--calendar", calendar}});
        !refused.empty() && calendar != "-")
      return frontend::CommandLineError("kudlen", refused);
    return kudlen::status::WriteCalendar(folder.path, calendar, days, alarms, rule);
  }
  if (!chart.empty()) {
    const kudlen::OutputRule rule = frontend::GameOutputRule(folder.path);
    if (const std::string refused = frontend::RefusedOutput(rule, {{"--chart", chart}});
        !refused.empty() && chart != "-")
      return frontend::CommandLineError("kudlen", refused);
    return kudlen::status::WriteChart(folder.path, chart,
                                      days_given ? days : kudlen::status::kChartDefaultDays, rule);
  }
  if (remind) return kudlen::status::Remind(folder.path);

  // Check: every output under the one rule, before anything is written (never over the save or a
  // data file of the game folder or of the current directory); then the folder's lock.
  const kudlen::OutputRule rule = frontend::GameOutputRule(folder.path);
  SpeakerLogTarget log = ChooseSpeakerLog(speaker_log);
  record = Absolute(record);
  log.path = Absolute(log.path);
  if (const std::string refused =
          frontend::RefusedOutput(rule, {{"--record", record}, {log.named_by, log.path}});
      !refused.empty()) {
    kudlen::window::TellDesktopPlayer("kudlen: " + refused);
    return frontend::CommandLineError("kudlen", refused);
  }
  kudlen::FolderLock lock;
  const kudlen::Result<std::string> entered =
      frontend::EnterGameFolder(folder, KUDLEN_DATA_DIR, &lock);
  if (!entered) {
    // A game already plays there: its window comes to the front, where the desktop lets it.
    if (const std::optional<int> running = kudlen::FolderLock::Holder(folder.path);
        running && kudlen::window::BringWindowForward(*running)) {
      std::fprintf(stderr, "kudlen: %s; its window is brought to the front\n",
                   entered.reason().c_str());
      return 1;
    }
    std::fprintf(stderr, "kudlen: %s\n", entered.reason().c_str());
    kudlen::window::TellDesktopPlayer("kudlen: " + entered.reason());
    return 1;
  }
  if (!entered->empty()) std::fprintf(stderr, "kudlen: %s\n", entered->c_str());
  options.video.icon = {64, frontend::TitleIconArgb(64)};
  options.outputs = rule;
  std::unique_ptr<kudlen::OutputFile> tone_file;
  if (!log.path.empty()) {
    kudlen::Result<std::unique_ptr<kudlen::OutputFile>> opened =
        kudlen::OutputFile::OpenWhole(log.path, rule);
    if (!opened)
      return frontend::CommandLineError(
          "kudlen", log.named_by + ": " + kudlen::CannotWrite(log.path, opened.reason()));
    tone_file = std::move(*opened);
    options.tone_log = tone_file->stream();
  }
  // The recording starts from the save the game is about to load: the folder is locked, so no
  // other game changes it before.
  std::unique_ptr<kudlen::recording::GameRecorder> recorder;
  if (!record.empty()) {
    const kudlen::SavedBytes saved = kudlen::ReadSaveFile(".");
    kudlen::Result<std::unique_ptr<kudlen::recording::GameRecorder>> started =
        kudlen::recording::GameRecorder::Start(
            record, rule,
            saved.read.found ? std::optional<std::vector<uint8_t>>(saved.read.bytes)
                             : std::nullopt);
    if (!started) return frontend::CommandLineError("kudlen", started.reason());
    recorder = std::move(*started);
    options.key_listener = [&recorder](const kudlen::window::KeyPress& key) {
      recorder->Key(key.code, key.second, key.kind == kudlen::window::KeyPress::kBreak);
    };
  }

  // Run.
  kudlen::window::WindowServices io(options);
  SignalThread signals(io);
  kudlen::Screen screen;
  std::string start_failure;  // why the graphics could not start
  // Each game's end goes into the diary beside the save, after the save is written; a diary that
  // cannot be written is told, and the game's end stays as it was.
  const kudlen::OutputRule diary_rule = frontend::DiaryOutputRule(folder.path);
  const auto keep_diary = [&diary_rule](const kudlen::GameEnd& end) {
    if (const std::string why =
            kudlen::status::AppendToDiaryFile(kudlen::kDiaryFileName, end, diary_rule);
        !why.empty())
      std::fprintf(stderr, "kudlen: the diary %s is left as it was: %s\n", kudlen::kDiaryFileName,
                   why.c_str());
  };
  const int code =
      io.Run([&] { return kudlen::RunGame(screen, io, "kudlen", &start_failure, keep_diary); });
  std::fflush(stdout);
  if (recorder) {
    if (const kudlen::Result<> finished = recorder->Finish(); !finished)
      std::fprintf(stderr, "kudlen: the recording %s is cut short: %s\n", record.c_str(),
                   finished.reason().c_str());
  }
  // A game that never started leaves no speaker log (the file is dropped with `tone_file`).
  if (tone_file && start_failure.empty()) {
    if (const kudlen::Result<> committed = tone_file->Commit(); !committed)
      std::fprintf(stderr, "kudlen: %s\n",
                   kudlen::CannotWrite(log.path, committed.reason()).c_str());
  }
  if (!start_failure.empty()) {
    kudlen::window::TellDesktopPlayer(kudlen::StartFailureLine("kudlen", start_failure));
  } else if (code != 0 && code != 255) {
    kudlen::window::TellDesktopPlayer(kudlen::LastStopReport());
  }
  return code;
}
