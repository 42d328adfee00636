// What the desktop front ends (kudlen in a window, kudlen-terminal on a terminal) share around the
// game, once: the options of the game folder, the recording and the speaker log (one table of
// rows that each program's own table takes in), the checks of every output before anything is
// written, the folder's lock, the recording's start, and at the end the recording and the speaker
// log completed.
#pragma once

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/game.h"
#include "files/folder_lock.h"
#include "files/output_file.h"
#include "frontend/command_line.h"
#include "frontend/game_folder.h"
#include "recording/desktop/game_recorder.h"

namespace kudlen::desktop {

struct SharedOptions {
  std::optional<std::string> dir;
  std::string record, speaker_log;
  bool where = false, help = false, version = false;
};

// The shared rows: --dir and --where (first in a table), --record and --speaker-log, and --help
// and --version (last).
std::vector<frontend::Option> FolderRows(SharedOptions& options);
std::vector<frontend::Option> OutputRows(SharedOptions& options);
std::vector<frontend::Option> LastRows(SharedOptions& options);

// What --help says of the game folder, and of the environment.
std::string GameFolderText();
extern const char* const kEnvironmentText;

// The speaker log's file and where it was named: the option, else KUDLEN_SPEAKER_LOG, else its old
// name KUDLEN_TONE_LOG.
struct SpeakerLogTarget {
  std::string path;
  std::string named_by;
};
SpeakerLogTarget ChooseSpeakerLog(const std::string& option);

// A game about to be played in its folder: entered and locked, its outputs open.
struct PreparedGame {
  OutputRule rule;
  FolderLock lock;
  SpeakerLogTarget log;
  std::string record;
  std::unique_ptr<OutputFile> tone_file;  // the speaker log, written whole at the end
  std::unique_ptr<recording::GameRecorder> recorder;
  std::FILE* tone_log() const { return tone_file ? tone_file->stream() : nullptr; }
};

// Checks every output under the one rule (never over the save or a data file), then enters and
// locks the folder, opens the speaker log and starts the recording. On a refusal, the one line
// that says why (without the program's name) and the exit code: 2 for a refused output, 1 for a
// folder that cannot be entered (another game plays there, say). The folder's warnings go to
// standard error as "PROGRAM: WARNING".
struct Refusal {
  std::string line;
  int exit_code;
};
std::unique_ptr<PreparedGame> PrepareGame(const SharedOptions& options,
                                          const frontend::GameFolder& folder,
                                          const std::string& program, Refusal* refusal);

// The game's end-of-game hook that appends each game's end to the diary beside the save, after
// the save is written; a diary that cannot be written is told on standard error as "PROGRAM: the
// diary ... is left as it was: WHY", and the game's end stays as it was.
GameEndHook DiaryKeeper(const std::string& game_folder, const std::string& program);

// The signals a desktop game takes from the system (Ctrl+C in a terminal, SIGTERM, a hang-up, a
// terminal's new size), each handed to the game's services by its handler on a thread of its own;
// every other thread keeps them blocked. The thread is stopped (by a SIGUSR1 of its own) before
// the services it hands them to are gone.
class SignalThread {
 public:
  struct Handler {
    int signal;
    std::function<void()> handle;
  };
  explicit SignalThread(std::vector<Handler> handlers);
  ~SignalThread();

 private:
  sigset_t signals_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// After the run: the recording completed, and the speaker log where the game did start (a game
// whose graphics never started leaves none); each failure told on standard error.
void FinishGame(PreparedGame& game, bool started, const std::string& program);

}  // namespace kudlen::desktop
