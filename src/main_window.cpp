// kudlen: the game in a window, with its sounds.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_game.h"
#include "driver/game.h"
#include "files/folder_lock.h"
#include "files/output_file.h"
#include "files/process_start.h"
#include "files/word_files.h"
#include "frontend/command_line.h"
#include "frontend/game_folder.h"
#include "frontend/game_outputs.h"
#include "frontend/title_icon.h"
#include "platform/window/window_services.h"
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
}  // namespace

// Everything typed is first gathered into locals through one option table. After that the first
// branch that applies returns: help, version and where, then the checks on combinations, then the
// four reports, and the game itself only when none of them was asked for. Because the checks come
// after --help, a line such as "--help --status --remind" still prints the help.
int main(int argc, char** argv) {
  namespace frontend = kudlen::frontend;
  kudlen::PrepareProcess();

  // Parse.
  kudlen::window::WindowOptions options;
  kudlen::desktop::SharedOptions shared;
  // These two flags and the two file names below choose the mode: an empty name means that its
  // option was not given, and with all four unset the program plays.
  bool status = false, remind = false;
  auto format = kudlen::status::StatusFormat::kText;
  std::string calendar, chart;
  // Starts as the calendar's default. The chart has a default of its own, so it takes this value
  // only when days_given says that one was typed.
  int days = kudlen::status::kCalendarDefaultDays;
  bool format_given = false, days_given = false, alarms = false;
  // A row's take that also notes that its option was given.
  const auto noting = [](bool& given, std::function<kudlen::Result<>(const std::string&)> take) {
    // The flag is captured by reference, so it has to outlive the row that holds this function.
    // `take` is moved in, because the parameter itself ends when noting returns.
    return [&given, take = std::move(take)](const std::string& value) {
      given = true;
      return take(value);
    };
  };
  // One table serves both the parse and the help text, so a row added here shows up in both. The
  // rows write into shared, options and the locals above, which hold the answers once
  // ParseCommandLine has succeeded.
  std::vector<frontend::Option> table = kudlen::desktop::FolderRows(shared);
  const frontend::Option window_rows[] = {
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
  };
  // The help texts spell out limits and defaults by hand (1 to 366, 7, 30), so a change to the
  // kCalendar or kChart constants has to be repeated here. KUDLEN_DOC_DIR is joined to its
  // neighbours as a string literal and must be defined as one.
  const frontend::Option status_rows[] = {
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
  };
  table.insert(table.end(), std::begin(window_rows), std::end(window_rows));
  for (const auto& row : kudlen::desktop::OutputRows(shared)) table.push_back(row);
  table.insert(table.end(), std::begin(status_rows), std::end(status_rows));
  for (const auto& row : kudlen::desktop::LastRows(shared)) table.push_back(row);
  if (auto parsed = frontend::ParseCommandLine(argc, argv, table); !parsed)
    return frontend::CommandLineError("kudlen", parsed.reason());
  // Chosen before --help is answered, because the help ends with the folder this command line
  // leads to, --dir included.
  const auto folder = frontend::ChooseGameFolder(shared.dir);
  if (shared.help) {
    std::printf("%s%s%s%s", kSynopsis, kudlen::desktop::GameFolderText().c_str(),
                frontend::OptionHelp(table).c_str(), kudlen::desktop::kEnvironmentText);
    std::printf("Game folder now: %s (%s)\n", folder.path.c_str(),
                frontend::ReasonText(folder.reason));
    return 0;
  }
  if (shared.version) return frontend::PrintVersion("kudlen", KUDLEN_VERSION);
  if (shared.where) {
    std::printf("%s\n", folder.path.c_str());
    // The bool becomes the exit code: 0 when there is a folder, 1 when the path is empty and the
    // line printed above was blank.
    return folder.path.empty();
  }
  // Counts the modes asked for: "--status --chart a.svg" gives 1 + 0 + 1 + 0 = 2 and is refused.
  // Past this point at most one is set, which the branches below rely on.
  if (int(status) + int(!calendar.empty()) + int(!chart.empty()) + int(remind) > 1)
    return frontend::CommandLineError(
        "kudlen", "--status, --calendar, --chart and --remind go one at a time");
  // Tested by the flag and not by the value, so "--format text" without --status is refused too,
  // although text is the default.
  if (format_given && !status)
    return frontend::CommandLineError("kudlen", "--format goes with --status");
  if (days_given && calendar.empty() && chart.empty())
    return frontend::CommandLineError("kudlen", "--days goes with --calendar or --chart");
  if (alarms && calendar.empty())
    return frontend::CommandLineError("kudlen", "--alarms goes with --calendar");
  // The reports on standard output never go over the pet that standard output may be open on.
  if (status || calendar == "-" || chart == "-") {
    // Since only one mode can be set, the first condition that holds names the option to blame in
    // the message.
    const std::string refused = frontend::RefusedStandardOutput(
        frontend::GameOutputRule(folder.path), status            ? "--status"
                                               : calendar == "-" ? "--calendar"
                                                                 : "--chart");
    if (!refused.empty()) return frontend::CommandLineError("kudlen", refused);
  }
  if (status) return kudlen::status::PrintStatus(folder.path, format);
  if (!calendar.empty()) {
    const kudlen::OutputRule rule = frontend::GameOutputRule(folder.path);
    // RefusedOutput is asked about "-" as well, but its answer is passed over then: "-" means
    // standard output, which was checked above.
    if (const std::string refused = frontend::RefusedOutput(rule, {{"--calendar", calendar}});
        !refused.empty() && calendar != "-")
      return frontend::CommandLineError("kudlen", refused);
    return kudlen::status::WriteCalendar(folder.path, calendar, days, alarms, rule);
  }
  if (!chart.empty()) {
    // The same check as for the calendar, with "-" let through for the same reason.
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
  kudlen::desktop::Refusal refusal;
  std::unique_ptr<kudlen::desktop::PreparedGame> game =
      kudlen::desktop::PrepareGame(shared, folder, "kudlen", &refusal);
  if (!game) {
    // A refusal with code 2 is reported as an error of the command line. With any other code, the
    // holder of the folder's lock is looked for first.
    if (refusal.exit_code == 2) {
      kudlen::window::TellDesktopPlayer("kudlen: " + refusal.line);
      return frontend::CommandLineError("kudlen", refusal.line);
    }
    // A game already plays there: its window comes to the front, where the desktop lets it.
    if (const std::optional<int> running = kudlen::FolderLock::Holder(folder.path);
        running && kudlen::window::BringWindowForward(*running)) {
      // Here the line goes to the terminal only, with no TellDesktopPlayer, and the exit code is 1
      // whatever the refusal carried.
      std::fprintf(stderr, "kudlen: %s; its window is brought to the front\n",
                   refusal.line.c_str());
      return 1;
    }
    // Reached when no holder of the lock was found or its window could not be brought forward, so
    // the player is told on the desktop as well.
    std::fprintf(stderr, "kudlen: %s\n", refusal.line.c_str());
    kudlen::window::TellDesktopPlayer("kudlen: " + refusal.line);
    return refusal.exit_code;
  }
  options.video.icon = {64, frontend::TitleIconArgb(64)};
  // The rule and the tone log come from the prepared game, so they can be filled in only after the
  // null check, and before io is built from the options.
  options.outputs = game->rule;
  options.tone_log = game->tone_log();
  if (game->recorder) {
    // The listener holds `game` by reference and follows it at each key, so `game` must not be
    // reset or moved from while io can still call it. Being declared earlier, it is destroyed
    // after io.
    options.key_listener = [&game](const kudlen::KeyPress& key) { game->recorder->Key(key); };
  }

  // Run.
  kudlen::window::WindowServices io(options);
  // Ctrl+C in the terminal is a break, SIGTERM a close.
  kudlen::desktop::SignalThread signals(
      {{SIGINT, [&io] { io.Interrupt(); }}, {SIGTERM, [&io] { io.Terminate(); }}});
  // Locals are destroyed in reverse order, so `signals` goes before `io`, whose address its
  // handlers hold. Keep that order when adding objects here.
  kudlen::Screen screen;
  std::string start_failure;  // why the graphics could not start
  // The game runs as a function handed to io. It fills start_failure through the pointer, so the
  // text is read only after Run has returned.
  const int code = io.Run([&] {
    return kudlen::RunGame(screen, io, "kudlen", &start_failure,
                           kudlen::desktop::DiaryKeeper(folder.path, "kudlen"));
  });
  kudlen::desktop::FinishGame(*game, start_failure.empty(), "kudlen");
  // The reason for a failed start goes before the exit code, so the player gets one message at
  // most. Codes 0 and 255 bring none.
  if (!start_failure.empty()) {
    kudlen::window::TellDesktopPlayer(kudlen::StartFailureLine("kudlen", start_failure));
  } else if (code != 0 && code != 255) {
    kudlen::window::TellDesktopPlayer(kudlen::LastStopReport());
  }
  return code;
}
