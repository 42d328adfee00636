// kudlen: the game in a window, with its sounds.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/game.h"
#include "files/folder_lock.h"
#include "files/output_file.h"
#include "files/process_start.h"
#include "files/word_files.h"
#include "frontend/game_folder.h"
#include "frontend/game_outputs.h"
#include "frontend/title_icon.h"
#include "pet/save_file.h"
#include "platform/window/window_services.h"
#include "recording/desktop/game_recorder.h"
#include "status/calendar.h"
#include "status/desktop/status_commands.h"

namespace {

constexpr const char* kUsage =
    "usage: kudlen [--dir DIR] [--where] [--fullscreen] [--scale N] [--gpu] [--volume 0-100]\n"
    "              [--mute] [--record FILE] [--speaker clean|cone]\n"
    "       kudlen [--dir DIR] --status [--format text|json]\n"
    "       kudlen [--dir DIR] --calendar FILE.ics [--days N]\n"
    "       kudlen [--dir DIR] --remind\n"
    "Kudlen, the puppy to look after. The game folder holds the pet, kudlen.dat, and the data\n"
    "files EGAVGA.BGI and LITT.CHR. It is DIR with --dir; else the current directory when it\n"
    "holds EGAVGA.BGI; else the player's own folder, $XDG_DATA_HOME/kudlen (by default\n"
    "~/.local/share/kudlen), made on first start and given the installed data files.\n"
    "  --dir DIR      play in DIR, as it is\n"
    "  --where        print the game folder and leave\n"
    "  --fullscreen   start full screen (Alt+Enter or F11 switch)\n"
    "  --scale N      the window N times the 640 x 480 picture (default, and at most: the\n"
    "                 largest that fits the screen with the window's frame)\n"
    "  --gpu          let the graphics card scale the picture (OpenGL; slower to start)\n"
    "  --volume V     speaker loudness, 0 to 100 (default 50)\n"
    "  --mute         no sound\n"
    "  --speaker S    clean: the square wave as the PC made it (default); cone: as the PC's\n"
    "                 small speaker let it out, thin and buzzing\n"
    "  --record FILE  write the game to FILE as it is played (the start's date and time and\n"
    "                 every key); kudlen-replay --play FILE plays it again, for a bug report\n"
    "  --status       print the pet's numbers, today's uses and good hours, and what a start on\n"
    "                 each of the next days would cost; reads the save file, writes nothing\n"
    "  --format F     the report as text (default) or json (docs/status-json.md)\n"
    "  --calendar FILE  write the good hours of the next days, the last day a start costs\n"
    "                 nothing and the day a start would find the pet dead, as an iCalendar\n"
    "                 file to import into a calendar (\"-\": standard output)\n"
    "  --days N       the calendar's days, 1 to 366 (default 7)\n"
    "  --remind       one desktop notification when an action is in a good hour and within\n"
    "                 its daily limit, or the last day a start costs nothing is near; reads the\n"
    "                 save file, writes nothing (kudlen-remind.timer runs it)\n"
    "  -h, --help, --version\n"
    "Environment: KUDLEN_TONE_LOG=FILE writes every speaker switch to FILE as\n"
    "\"MS on HZ\" and \"MS off\", MS the milliseconds since the start.\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "kudlen: %s (see --help)\n", message.c_str());
  return 2;
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

bool ParseNumber(std::string_view text, int low, int high, int* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size() && *value >= low && *value <= high;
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
  kudlen::PrepareProcess();
  kudlen::window::WindowOptions options;
  std::optional<std::string> dir;
  bool where = false;
  std::string record;
  bool status = false;
  auto format = kudlen::status::StatusFormat::kText;
  std::string calendar;
  int days = kudlen::status::kCalendarDefaultDays;
  bool remind = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    const bool takes_value = arg == "--scale" || arg == "--volume" || arg == "--dir" ||
                             arg == "--record" || arg == "--speaker" || arg == "--format" ||
                             arg == "--calendar" || arg == "--days";
    if (has_value && !takes_value) return Usage("option " + arg + " takes no value");
    if (takes_value && !has_value) {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      value = argv[++i];
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      const auto folder = kudlen::frontend::ChooseGameFolder(dir);
      std::printf("Game folder now: %s (%s)\n", folder.path.c_str(),
                  kudlen::frontend::ReasonText(folder.reason));
      return 0;
    } else if (arg == "--version") {
      std::printf("kudlen %s\n", KUDLEN_VERSION);
      return 0;
    } else if (arg == "--dir") {
      dir = value;
    } else if (arg == "--where") {
      where = true;
    } else if (arg == "--fullscreen") {
      options.video.fullscreen = true;
    } else if (arg == "--gpu") {
      options.video.gpu = true;
    } else if (arg == "--mute") {
      options.mute = true;
    } else if (arg == "--record") {
      if (value.empty()) return Usage("--record needs a file name");
      record = value;
    } else if (arg == "--status") {
      status = true;
    } else if (arg == "--format") {
      if (value == "json") {
        format = kudlen::status::StatusFormat::kJson;
      } else if (value != "text") {
        return Usage("--format wants text or json, not \"" + value + "\"");
      }
    } else if (arg == "--calendar") {
      if (value.empty()) return Usage("--calendar needs a file name");
      calendar = value;
    } else if (arg == "--days") {
      if (!ParseNumber(value, 1, kudlen::status::kCalendarMaxDays, &days))
        return Usage("--days wants a whole number from 1 to 366, not \"" + value + "\"");
    } else if (arg == "--remind") {
      remind = true;
    } else if (arg == "--scale") {
      if (!ParseNumber(value, 1, 16, &options.video.scale))
        return Usage("--scale wants a whole number from 1 to 16, not \"" + value + "\"");
    } else if (arg == "--volume") {
      if (!ParseNumber(value, 0, 100, &options.speaker.volume))
        return Usage("--volume wants a whole number from 0 to 100, not \"" + value + "\"");
    } else if (arg == "--speaker") {
      if (value == "clean") {
        options.speaker.sound = kudlen::window::SpeakerSound::kClean;
      } else if (value == "cone") {
        options.speaker.sound = kudlen::window::SpeakerSound::kCone;
      } else {
        return Usage("--speaker wants clean or cone, not \"" + value + "\"");
      }
    } else {
      return Usage("unknown option " + arg);
    }
  }
  std::string tone_log;
  if (const char* log = std::getenv("KUDLEN_TONE_LOG"); log && *log) tone_log = log;
  const auto folder = kudlen::frontend::ChooseGameFolder(dir);
  if (where) {
    std::printf("%s\n", folder.path.c_str());
    return folder.path.empty();
  }
  if (status) return kudlen::status::PrintStatus(folder.path, format);
  if (!calendar.empty())
    return kudlen::status::WriteCalendar(folder.path, calendar, days,
                                         kudlen::frontend::GameOutputRule(folder.path));
  if (remind) return kudlen::status::Remind(folder.path);
  // Every output under the one rule, checked before anything is written: never over the save or
  // a data file of the game folder or of the current directory.
  const kudlen::OutputRule rule = kudlen::frontend::GameOutputRule(folder.path);
  record = Absolute(record);
  tone_log = Absolute(tone_log);
  if (const std::string refused = kudlen::frontend::RefusedOutput(
          rule, {{"--record", record}, {"KUDLEN_TONE_LOG", tone_log}});
      !refused.empty()) {
    kudlen::window::TellDesktopPlayer("kudlen: " + refused);
    return Usage(refused);
  }
  kudlen::FolderLock lock;
  std::string warning;
  if (const auto why = kudlen::frontend::EnterGameFolder(folder, KUDLEN_DATA_DIR, &lock, &warning);
      !why.empty()) {
    std::fprintf(stderr, "kudlen: %s\n", why.c_str());
    kudlen::window::TellDesktopPlayer("kudlen: " + why);
    return 1;
  }
  if (!warning.empty()) std::fprintf(stderr, "kudlen: cannot refresh %s\n", warning.c_str());
  options.video.icon = {64, kudlen::frontend::TitleIconArgb(64)};
  options.outputs = rule;
  std::string why;
  std::unique_ptr<kudlen::OutputFile> tone_file;
  if (!tone_log.empty()) {
    tone_file = kudlen::OutputFile::OpenWhole(tone_log, rule, &why);
    if (!tone_file) return Usage("KUDLEN_TONE_LOG: " + kudlen::CannotWrite(tone_log, why));
    options.tone_log = tone_file->stream();
  }
  // The recording starts from the save the game is about to load: the folder is locked, so no
  // other game changes it before.
  std::unique_ptr<kudlen::recording::GameRecorder> recorder;
  if (!record.empty()) {
    const kudlen::SavedBytes saved = kudlen::ReadSaveFile(".");
    recorder = kudlen::recording::GameRecorder::Start(
        record, rule,
        saved.read.found ? std::optional<std::vector<uint8_t>>(saved.read.bytes) : std::nullopt,
        &why);
    if (!recorder) return Usage(why);
    options.key_listener = [&recorder](const kudlen::window::KeyPress& key) {
      recorder->Key(key.code, key.second, key.kind == kudlen::window::KeyPress::kBreak);
    };
  }

  kudlen::window::WindowServices io(options);
  SignalThread signals(io);
  kudlen::Screen screen;
  std::string start_failure;  // why the graphics could not start
  const int code = io.Run([&] { return kudlen::RunGame(screen, io, "kudlen", &start_failure); });
  std::fflush(stdout);
  if (recorder && !recorder->Finish(&why))
    std::fprintf(stderr, "kudlen: the recording %s is cut short: %s\n", record.c_str(),
                 why.c_str());
  // A game that never started leaves no speaker log (the file is dropped with `tone_file`).
  if (tone_file && start_failure.empty() && (!io.tone_log_written() || !tone_file->Commit(&why)))
    std::fprintf(stderr, "kudlen: %s\n", kudlen::CannotWrite(tone_log, why).c_str());
  if (!start_failure.empty()) {
    kudlen::window::TellDesktopPlayer(kudlen::StartFailureLine("kudlen", start_failure));
  } else if (code != 0 && code != 255) {
    kudlen::window::TellDesktopPlayer(kudlen::LastStopReport());
  }
  return code;
}
