/*
 * Plays the replay program as a child process in a throwaway directory and collects what it leaves
 * behind. A GameDir owns a temporary root with the game's folder inside it. RunReplay points the
 * child at that folder and sends its streams, speaker log and screenshot to the root, then reads
 * them back into one result once the child has ended. The speaker log helpers turn the log's text
 * into switches and the switches into totals or short strings that tests can compare.
 */
#include "replay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "driver/graphics.h"
#include "png_reader.h"

extern char** environ;

namespace kudlen::testing {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

GameDir::GameDir(bool with_data_files) {
  std::string tmpl = (fs::temp_directory_path() / "kudlen-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs a writable string.
  path_ = mkdtemp(tmpl.data());
  fs::create_directory(path_ + "/game");
  // From here path_ is the inner folder. Run output goes to its parent, so List() shows only what
  // belongs to the game folder.
  path_ += "/game";
  if (with_data_files) {
    fs::copy_file(std::string(KUDLEN_BUILD_DIR) + "/EGAVGA.BGI", File("EGAVGA.BGI"));
    fs::copy_file(std::string(KUDLEN_BUILD_DIR) + "/LITT.CHR", File("LITT.CHR"));
  }
}

GameDir::~GameDir() {
  // The error code overloads keep a failed clean-up from throwing out of the destructor.
  std::error_code ec;
  fs::path root = fs::path(path_).parent_path();
  // Read-only files and folders made by a test must not stop the clean-up.
  for (auto& e : fs::recursive_directory_iterator(root, ec))
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

bool GameDir::Exists(const std::string& name) const { return fs::exists(File(name)); }

std::vector<uint8_t> GameDir::Read(const std::string& name) const {
  std::string s = Slurp(File(name));
  return {s.begin(), s.end()};
}

void GameDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void GameDir::Remove(const std::string& name) const { fs::remove(File(name)); }

std::vector<std::string> GameDir::List() const {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so tests could not compare the names unsorted.
  std::sort(names.begin(), names.end());
  return names;
}

ReplayResult RunReplay(const GameDir& dir, const ReplayOptions& o) {
  const std::string scratch = fs::path(dir.path()).parent_path().string();
  const std::string out_path = scratch + "/stdout.txt", err_path = scratch + "/stderr.txt";
  const std::string tones_path = scratch + "/tones.txt", shot_path = scratch + "/screen.png";
  // A second run in the same directory must not pick up the first one's log or picture if it ends
  // before writing its own. The two stream files need no removal, as O_TRUNC empties them.
  fs::remove(tones_path);
  fs::remove(shot_path);
  std::vector<std::string> args = {KUDLEN_REPLAY,   "--dir",    dir.path(),     "--clock", o.clock,
                                   "--speaker-log", tones_path, "--screenshot", shot_path};
  if (!o.keys.empty()) args.insert(args.end(), {"--keys", o.keys});
  args.insert(args.end(), o.extra_args.begin(), o.extra_args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change or grow until the spawn is
  // done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  // The options' variables replace those of the same name.
  for (char** e = environ; *e; ++e) {
    std::string_view var(*e);
    bool replaced = std::any_of(o.env.begin(), o.env.end(), [&](const std::string& mine) {
      // The '=' is part of the comparison, so "PATH=/x" replaces "PATH=/bin" but leaves
      // "PATHEXT=a" alone.
      return var.substr(0, var.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
    });
    if (!replaced) env_strings.push_back(*e);
  }
  env_strings.insert(env_strings.end(), o.env.begin(), o.env.end());
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  ReplayResult r;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, as in a shell: signal 9 becomes 137.
    // If the spawn fails, the code stays at -1.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = Slurp(out_path);
  r.err = Slurp(err_path);
  r.tones = SpeakerLogOf(Slurp(tones_path));
  // A run that ends before it starts (a wrong option) writes no screenshot; any other run's
  // screenshot must read back.
  if (fs::exists(shot_path)) {
    if (auto px = ReadPng(shot_path)) r.screen = *px;
  }
  return r;
}

std::string ShellQuoted(const std::string& s) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: it's becomes 'it'\''s'.
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ShellResult RunShell(const std::string& line, const std::string& scratch) {
  const std::string script = scratch + "/run.sh", out = scratch + "/run.out",
                    err = scratch + "/run.err";
  // The order of redirections matters: 2>&1 first ties standard error to the pipe, then > moves
  // only standard output to the file. With pipefail a failure of the line is not hidden by cat's
  // success. The temporary stream closes at the end of this statement, so the script is complete
  // before bash reads it.
  std::ofstream(script) << "set -o pipefail\n(" << line << ") 2>&1 > " << ShellQuoted(out)
                        << " | cat > " << ShellQuoted(err) << "\n";
  const int status = std::system(("bash " + ShellQuoted(script)).c_str());
  ShellResult r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

const StrokeFont& BuiltFont() {
  // The initialiser runs once per process, so a font that does not load is reported only in the
  // first test that asks; later callers get the same default font.
  static const StrokeFont font = [] {
    std::optional<StrokeFont> f = LoadFontFile(KUDLEN_BUILD_DIR);
    if (!f) ADD_FAILURE() << "the build's LITT.CHR does not load";
    return f.value_or(StrokeFont{});
  }();
  return font;
}

std::vector<SpeakerSwitch> SpeakerLogOf(std::string_view text) {
  Result<std::vector<SpeakerSwitch>> log = ParseSpeakerLog(text);
  if (!log) throw std::runtime_error(log.reason());
  return *std::move(log);
}

int64_t ToneMs(const std::vector<SpeakerSwitch>& tones) {
  double total = 0;
  for (const SpeakerTone& t : SpeakerTones(tones)) total += t.ms;
  // The fraction is dropped once, after summing, while ToneList drops it for each tone: two tones
  // of 10.6 ms give 21 here but 10 and 10 there.
  return int64_t(total);
}

std::vector<std::string> ToneList(const std::vector<SpeakerSwitch>& tones) {
  std::vector<std::string> list;
  for (const SpeakerTone& t : SpeakerTones(tones))
    list.push_back(std::to_string(t.hertz) + ":" + std::to_string(int64_t(t.ms)));
  return list;
}

}  // namespace kudlen::testing
