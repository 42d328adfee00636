// Test helpers: a scratch game directory, and whole runs of kudlen-replay in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pet_files.h"
#include "screen/screen.h"
#include "screen/stroke_font.h"
#include "speaker/speaker_log.h"

namespace kudlen::testing {

// A fresh directory holding the game's two data files (EGAVGA.BGI, LITT.CHR); removed afterwards.
class GameDir {
 public:
  explicit GameDir(bool with_data_files = true);
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool Exists(const std::string& name) const;
  std::vector<uint8_t> Read(const std::string& name) const;
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void Remove(const std::string& name) const;
  std::vector<std::string> List() const;  // the names in the directory, sorted

 private:
  std::string path_;
};

struct ReplayResult {
  int exit_code = -1;
  std::string out;                   // standard output
  std::string err;                   // standard error
  std::vector<SpeakerSwitch> tones;  // the speaker log, one switch per call
  Screen::Pixels screen{};           // the screenshot at the end of the run
};

struct ReplayOptions {
  std::string clock = "2026-03-05 10:00:00";
  std::string keys;
  std::vector<std::string> extra_args;  // e.g. {"--shots", dir, "--shot-at", "100,200"}
  std::vector<std::string> env;         // "NAME=value" added to the environment
};

// Runs a shell command line (bash, from a script file in `scratch`, so that it may hold any
// quotes), its standard output and error into files there; standard error goes through a pipe,
// so that a file size limit set in the line never meets it.
struct ShellResult {
  int exit_code = -1;
  std::string out, err;
};
ShellResult RunShell(const std::string& line, const std::string& scratch);
// A path quoted for the shell.
std::string ShellQuoted(const std::string& s);

// Runs kudlen-replay in `dir` with --speaker-log and --screenshot into the directory's parent
// scratch.
ReplayResult RunReplay(const GameDir& dir, const ReplayOptions& options);

// The switches of a speaker log's text; throws std::runtime_error, with the reason, when it is
// not a speaker log.
std::vector<SpeakerSwitch> SpeakerLogOf(std::string_view text);
// The total virtual time of the speaker log's tones: sum of (off - on) spans, in ms.
int64_t ToneMs(const std::vector<SpeakerSwitch>& tones);
// The log reduced to "HZ:MS" items, one per tone, for comparing sequences.
std::vector<std::string> ToneList(const std::vector<SpeakerSwitch>& tones);

// The stroked font LITT.CHR as the build makes it, loaded once, for screens drawn outside a run
// (the graphics start hands it to the game's screen).
const StrokeFont& BuiltFont();

}  // namespace kudlen::testing
