// kudlen-terminal: the game on a terminal (over SSH, on a console), in half blocks, with the
// terminal's bell for a speaker where asked.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop_game.h"
#include "driver/game.h"
#include "files/process_start.h"
#include "frontend/command_line.h"
#include "frontend/game_folder.h"
#include "platform/terminal/terminal_services.h"

namespace {

constexpr const char* kProgram = "kudlen-terminal";
constexpr const char* kSynopsis =
    "usage: kudlen-terminal [--dir DIR] [--where] [--bell] [--colours 24bit|256|mono]\n"
    "                       [--record FILE] [--speaker-log FILE]\n";

}  // namespace

int main(int argc, char** argv) {
  namespace frontend = kudlen::frontend;
  namespace desktop = kudlen::desktop;
  using kudlen::terminal::ColourMode;
  kudlen::PrepareProcess();
  // A write to a terminal that has gone fails rather than ends the program.
  signal(SIGPIPE, SIG_IGN);

  // Parse.
  desktop::SharedOptions shared;
  kudlen::terminal::TerminalOptions options;
  options.colours = kudlen::terminal::ColoursFromEnvironment();
  std::vector<frontend::Option> table = desktop::FolderRows(shared);
  table.push_back({"--bell", nullptr, "ring the terminal's bell where the speaker starts a tone",
                   frontend::SetFlag(options.bell)});
  table.push_back({"--colours", "C",
                   "24bit, 256 or mono (default: what COLORTERM, TERM and NO_COLOR say)",
                   frontend::OneOf(options.colours, {{"24bit", ColourMode::kTrueColour},
                                                     {"256", ColourMode::k256},
                                                     {"mono", ColourMode::kMonochrome}}),
                   "--colors"});
  for (auto& rows : {desktop::OutputRows(shared), desktop::LastRows(shared)})
    table.insert(table.end(), rows.begin(), rows.end());
  if (auto parsed = frontend::ParseCommandLine(argc, argv, table); !parsed)
    return frontend::CommandLineError(kProgram, parsed.reason());

  // Check.
  const auto folder = frontend::ChooseGameFolder(shared.dir);
  if (shared.help) {
    std::printf("%s%s%s%s", kSynopsis, desktop::GameFolderText().c_str(),
                frontend::OptionHelp(table).c_str(), desktop::kEnvironmentText);
    std::printf("Game folder now: %s (%s)\n", folder.path.c_str(),
                frontend::ReasonText(folder.reason));
    return 0;
  }
  if (shared.version) return frontend::PrintVersion(kProgram, KUDLEN_VERSION);
  if (shared.where) {
    std::printf("%s\n", folder.path.c_str());
    return folder.path.empty();
  }
  desktop::Refusal refusal;
  std::unique_ptr<desktop::PreparedGame> game =
      desktop::PrepareGame(shared, folder, kProgram, &refusal);
  if (!game) {
    if (refusal.exit_code == 2) return frontend::CommandLineError(kProgram, refusal.line);
    std::fprintf(stderr, "%s: %s\n", kProgram, refusal.line.c_str());
    return refusal.exit_code;
  }
  options.tone_log = game->tone_log();
  if (game->recorder) {
    options.key_listener = [&game](const kudlen::KeyPress& key) { game->recorder->Key(key); };
  }

  // Run.
  int code = 0;
  std::string start_failure;
  {
    kudlen::terminal::TerminalServices io(options);
    // A hang-up (the link dropped) and SIGTERM close the game as a closed window does, SIGINT is a
    // break, and a change of the terminal's size redraws the picture.
    desktop::SignalThread signals({{SIGINT, [&io] { io.Interrupt(); }},
                                   {SIGTERM, [&io] { io.Terminate(); }},
                                   {SIGHUP, [&io] { io.Terminate(); }},
                                   {SIGWINCH, [&io] { io.Resized(); }}});
    kudlen::Screen screen;
    code = kudlen::RunGame(screen, io, kProgram, &start_failure,
                           desktop::DiaryKeeper(folder.path, kProgram));
    io.Restore();
  }
  desktop::FinishGame(*game, start_failure.empty(), kProgram);
  return code;
}
