/*
 * Takes a desktop front end from its options to its finished outputs. The rows fill a
 * SharedOptions as the command line is read, PrepareGame turns that into a PreparedGame holding
 * the lock, the open speaker log and the recorder for the run, and FinishGame completes the files
 * afterwards. The save read here and the diary hook name their files relative to the game folder,
 * so both rely on the folder having been entered first.
 */
#include "desktop_game.h"

#include <pthread.h>

#include <cstdlib>

#include "base/game_files.h"
#include "frontend/game_outputs.h"
#include "pet/save_file.h"
#include "status/diary/diary_file.h"

namespace kudlen::desktop {

std::vector<frontend::Option> FolderRows(SharedOptions& o) {
  return {
      {"--dir", "DIR", "play in DIR, as it is", frontend::StoreText(o.dir)},
      {"--where", nullptr, "print the game folder and leave", frontend::SetFlag(o.where)},
  };
}

std::vector<frontend::Option> OutputRows(SharedOptions& o) {
  return {
      {"--record", "FILE",
       "write the game to FILE as it is played (the start's date and time, the\n"
       "save it starts from, every key); kudlen-replay --play FILE plays it\n"
       "again, for a bug report",
       frontend::StoreFileName(o.record)},
      {"--speaker-log", "FILE",
       "write every speaker switch to FILE as \"MS on HZ\" and \"MS off\", MS the\n"
       "milliseconds since the start",
       frontend::StoreFileName(o.speaker_log)},
  };
}

std::vector<frontend::Option> LastRows(SharedOptions& o) {
  return {
      {"--help", nullptr, "this help, and the game folder a start would use now",
       frontend::SetFlag(o.help), "-h"},
      {"--version", nullptr, "the version", frontend::SetFlag(o.version)},
  };
}

std::string GameFolderText() {
  return std::string("Kudlen, the puppy to look after. The game folder holds the pet, ") +
         kSaveFileName + ", and the data\nfiles " + kDriverFileName + " and " + kFontFileName +
         ". It is DIR with --dir; else the current directory when it\nholds " + kDriverFileName +
         "; else the player's own folder, $XDG_DATA_HOME/" + kGameFolderName +
         " (by default\n~/.local/share/" + kGameFolderName +
         "), made on first start and given the installed data files.\n";
}

const char* const kEnvironmentText =
    "Environment: KUDLEN_SPEAKER_LOG=FILE (or, by its old name, KUDLEN_TONE_LOG) as\n"
    "--speaker-log FILE.\n";

// A variable that is set but empty counts as unset, so the search goes on to the older name. With
// nothing named the path stays empty, which PrepareGame reads as no log wanted.
SpeakerLogTarget ChooseSpeakerLog(const std::string& option) {
  if (!option.empty()) return {option, "--speaker-log"};
  for (const char* name : {"KUDLEN_SPEAKER_LOG", "KUDLEN_TONE_LOG"})
    if (const char* log = std::getenv(name); log && *log) return {log, name};
  return {};
}

std::unique_ptr<PreparedGame> PrepareGame(const SharedOptions& options,
                                          const frontend::GameFolder& folder,
                                          const std::string& program, Refusal* refusal) {
  auto game = std::make_unique<PreparedGame>();
  game->rule = frontend::GameOutputRule(folder.path);
  game->log = ChooseSpeakerLog(options.speaker_log);
  // Both names are made absolute before the folder is entered, so that a relative FILE counts from
  // where the program was started and not from the game folder.
  game->record = frontend::Absolute(options.record);
  game->log.path = frontend::Absolute(game->log.path);
  // Judged before the folder is entered, so a refused name ends the start with no lock taken and
  // no output opened.
  if (const std::string refused = frontend::RefusedOutput(
          game->rule, {{"--record", game->record}, {game->log.named_by, game->log.path}});
      !refused.empty()) {
    *refusal = {refused, 2};
    return nullptr;
  }
  const Result<std::string> entered =
      frontend::EnterGameFolder(folder, KUDLEN_DATA_DIR, &game->lock);
  if (!entered) {
    *refusal = {entered.reason(), 1};
    return nullptr;
  }
  if (!entered->empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), entered->c_str());
  if (!game->log.path.empty()) {
    // Until FinishGame commits it the log is unfinished: a return further down drops it together
    // with `game`.
    Result<std::unique_ptr<OutputFile>> opened = OutputFile::OpenWhole(game->log.path, game->rule);
    if (!opened) {
      *refusal = {game->log.named_by + ": " + CannotWrite(game->log.path, opened.reason()), 2};
      return nullptr;
    }
    game->tone_file = std::move(*opened);
  }
  // The recording starts from the save the game is about to load: the folder is locked, so no
  // other game changes it before.
  if (!game->record.empty()) {
    // The folder has been entered, so "." is the game folder. A missing save is passed on as
    // nullopt, which keeps it distinct from a save of no bytes.
    const SavedBytes saved = ReadSaveFile(".");
    Result<std::unique_ptr<recording::GameRecorder>> started = recording::GameRecorder::Start(
        game->record, game->rule,
        saved.read.found ? std::optional<std::vector<uint8_t>>(saved.read.bytes) : std::nullopt);
    if (!started) {
      *refusal = {started.reason(), 2};
      return nullptr;
    }
    game->recorder = std::move(*started);
  }
  return game;
}

SignalThread::SignalThread(std::vector<Handler> handlers) {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGUSR1);
  for (const Handler& h : handlers) sigaddset(&signals_, h.signal);
  // sigwait needs its signals blocked, and a new thread inherits the mask of the one that creates
  // it. This object must therefore be made before any other thread, or a signal could be delivered
  // there instead.
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  thread_ = std::thread([this, handlers = std::move(handlers)] {
    for (;;) {
      int sig = 0;
      if (sigwait(&signals_, &sig) != 0) continue;
      // Tested after every wake, so a SIGUSR1 sent while the game still runs does not stop the
      // thread.
      if (stopping_) return;
      for (const Handler& h : handlers)
        if (h.signal == sig) h.handle();
    }
  });
}

SignalThread::~SignalThread() {
  // Set before the signal is sent: a thread woken first could still read false and wait again, and
  // the join would never return.
  stopping_ = true;
  pthread_kill(thread_.native_handle(), SIGUSR1);
  thread_.join();
}

GameEndHook DiaryKeeper(const std::string& game_folder, const std::string& program) {
  // The rule is worked out now and kept in the hook, while the diary's relative name is resolved
  // only when a game ends.
  return [rule = frontend::DiaryOutputRule(game_folder), program](const GameEnd& end) {
    if (const std::string why = status::AppendToDiaryFile(kDiaryFileName, end, rule); !why.empty())
      std::fprintf(stderr, "%s: the diary %s is left as it was: %s\n", program.c_str(),
                   kDiaryFileName, why.c_str());
  };
}

void FinishGame(PreparedGame& game, bool started, const std::string& program) {
  std::fflush(stdout);
  // Finished whether or not the game started, and a failure here does not keep the speaker log
  // from being committed.
  if (game.recorder) {
    if (const Result<> finished = game.recorder->Finish(); !finished)
      std::fprintf(stderr, "%s: the recording %s is cut short: %s\n", program.c_str(),
                   game.record.c_str(), finished.reason().c_str());
  }
  // A game that never started leaves no speaker log (the file is dropped with `tone_file`).
  if (game.tone_file && started) {
    if (const Result<> committed = game.tone_file->Commit(); !committed)
      std::fprintf(stderr, "%s: %s\n", program.c_str(),
                   CannotWrite(game.log.path, committed.reason()).c_str());
  }
}

}  // namespace kudlen::desktop
