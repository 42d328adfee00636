// The game folder: which folder a start plays in, where the installed data files are found, and
// how the player's own folder is made and stocked without touching the pet.
#include "frontend/game_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "files/file_faults.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

namespace fs = std::filesystem;
using frontend::FolderReason;

// Sets (or with nullptr unsets) an environment variable for the test's length.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

void SetTime(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

time_t ModTime(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
}

TEST(GameFolder, ChosenByDirThenCurrentDirectoryThenPlayerFolder) {
  GameDir with_driver;
  GameDir scratch(false);
  scratch.Write("Egavga.bgi", {1});  // any letter case counts, as the game looks it up
  const std::string home = scratch.path() + "/home";
  struct Case {
    const char* what;
    std::string cwd;
    std::optional<std::string> dir;
    const char* xdg;  // nullptr: unset
    std::string path;
    FolderReason reason;
  } cases[] = {
      {"--dir wins over a driver file here", with_driver.path(), "/some/where", nullptr,
       "/some/where", FolderReason::kDirOption},
      {"a relative --dir, from the current directory", home, "pets/rex", nullptr,
       home + "/pets/rex", FolderReason::kDirOption},
      {"the current directory holds the driver",
       with_driver.path(),
       {},
       "/x",
       fs::canonical(with_driver.path()),
       FolderReason::kCurrentFolder},
      {"a driver file in another letter case",
       scratch.path(),
       {},
       "/x",
       fs::canonical(scratch.path()),
       FolderReason::kCurrentFolder},
      {"no driver here: XDG_DATA_HOME",
       home,
       {},
       "/data",
       "/data/kudlen",
       FolderReason::kPlayerFolder},
      {"XDG_DATA_HOME unset: HOME",
       home,
       {},
       nullptr,
       home + "/.local/share/kudlen",
       FolderReason::kPlayerFolder},
      {"a relative XDG_DATA_HOME is ignored",
       home,
       {},
       "data",
       home + "/.local/share/kudlen",
       FolderReason::kPlayerFolder},
  };
  fs::create_directory(home);
  ScopedEnv home_env("HOME", home.c_str());
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedCwd cwd(c.cwd);
    const frontend::GameFolder folder = frontend::ChooseGameFolder(c.dir);
    EXPECT_EQ(folder.path, c.path) << c.what;
    EXPECT_EQ(folder.reason, c.reason) << c.what;
  }
}

TEST(GameFolder, DataFilesFoundBesideTheProgramThenInItsFolderThenUnderThePrefix) {
  GameDir root(false);
  const std::string games = root.File("usr/games"), share = root.File("usr/share/kudlen");
  const std::string prefix = root.File("opt/share/kudlen");
  fs::create_directories(games);
  fs::create_directories(share);
  fs::create_directories(prefix);
  EXPECT_EQ(frontend::FindDataDirectory(games, prefix), "") << "no driver file anywhere";
  root.Write("opt/share/kudlen/EGAVGA.BGI", {1});
  EXPECT_EQ(frontend::FindDataDirectory(games, prefix), prefix);
  root.Write("usr/games/EGAVGA.BGI", {1});
  EXPECT_EQ(frontend::FindDataDirectory(games, prefix), games) << "a build tree";
  root.Write("usr/share/kudlen/EGAVGA.BGI", {1});
  EXPECT_EQ(frontend::FindDataDirectory(games, prefix), share);
}

TEST(GameFolder, PlayerFolderMadeAndStockedWithoutTouchingThePet) {
  GameDir installed;  // the two data files, as installed
  GameDir scratch(false);
  const std::string folder = scratch.File("deep/data/kudlen");
  Result<std::string> stocked =
      frontend::StockFolder(folder, installed.path(), frontend::Refresh::kWhenDifferent);
  ASSERT_TRUE(stocked) << stocked.reason();
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the player's folder is the player's alone";
  for (const char* name : kDataFiles)
    EXPECT_EQ(installed.Read(name), scratch.Read(std::string("deep/data/kudlen/") + name));
  EXPECT_TRUE(stocked->empty()) << *stocked;

  // A copy that differs from the installed file in any way is repaired at the next start, however
  // new it is; the pet and a player's own file stay as they are.
  const std::vector<uint8_t> pet = SaveFileBytes(TestPet(7, 7, 7, 7, {7, 7, 7}));
  scratch.Write("deep/data/kudlen/kudlen.dat", pet);
  SetTime(folder + "/kudlen.dat", 5000);
  scratch.Write("deep/data/kudlen/notes.txt", {'h', 'i'});
  const std::vector<uint8_t> driver = installed.Read("EGAVGA.BGI");
  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
  } damages[] = {
      {"emptied", {}},
      {"one byte changed",
       [&] {
         auto b = driver;
         b[20] ^= 1;
         return b;
       }()},
      {"cut short", {driver.begin(), driver.end() - 1}},
      {"grown",
       [&] {
         auto b = driver;
         b.push_back(0);
         return b;
       }()},
  };
  for (const Damage& d : damages) {
    scratch.Write("deep/data/kudlen/EGAVGA.BGI", d.bytes);
    SetTime(folder + "/EGAVGA.BGI", time(nullptr) + 3600);  // newer than the installed file
    stocked = frontend::StockFolder(folder, installed.path(), frontend::Refresh::kWhenDifferent);
    ASSERT_TRUE(stocked) << stocked.reason();
    EXPECT_TRUE(stocked->empty()) << *stocked;
    EXPECT_EQ(scratch.Read("deep/data/kudlen/EGAVGA.BGI"), driver) << d.what;
  }
  // A newer installation replaces the copies too.
  installed.Write("LITT.CHR", {1, 2, 3});
  stocked = frontend::StockFolder(folder, installed.path(), frontend::Refresh::kWhenDifferent);
  ASSERT_TRUE(stocked) << stocked.reason();
  EXPECT_EQ(scratch.Read("deep/data/kudlen/LITT.CHR"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(scratch.Read("deep/data/kudlen/kudlen.dat"), pet);
  EXPECT_EQ(ModTime(folder + "/kudlen.dat"), 5000);
  EXPECT_TRUE(stocked->empty()) << *stocked;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR", "kudlen.dat", "notes.txt"}))
      << "no temporary file left behind";

  // A folder set up for a replayed game keeps the copies it has.
  scratch.Write("deep/data/kudlen/LITT.CHR", {9});
  ASSERT_TRUE(frontend::StockFolder(folder, installed.path(), frontend::Refresh::kWhenMissing));
  EXPECT_EQ(scratch.Read("deep/data/kudlen/LITT.CHR"), (std::vector<uint8_t>{9}));
}

// Runs StockFolder in a child process under a fault plan (or none), tracing its seamed calls into
// `trace` when given; gives the child's exit code (kKilledExit when the plan ended it).
int StockInChild(const std::string& folder, const std::string& data, std::optional<FaultPlan> plan,
                 const std::string& trace = "") {
  const pid_t child = fork();
  if (child == 0) {
    FILE* out = trace.empty() ? nullptr : std::fopen(trace.c_str(), "w");
    SetFaultTrace(out);
    SetFaultPlan(plan);
    const Result<std::string> stocked =
        frontend::StockFolder(folder, data, frontend::Refresh::kWhenDifferent);
    if (out) std::fclose(out);
    _exit(!stocked ? 2 : stocked->empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The copy into the player's folder, through the file services' seam: each of its calls fails in
// turn, or the start is killed just before it. After each, every copy is the damaged one as it
// was or the installed one whole, never part of one; the next start repairs it and sweeps what a
// killed copy left.
TEST(GameFolder, EveryCallOfTheCopyFailedOrKilledLeavesWholeCopies) {
  GameDir installed;
  const std::vector<uint8_t> driver = installed.Read("EGAVGA.BGI"),
                             font = installed.Read("LITT.CHR");
  const std::vector<uint8_t> damaged_driver(driver.begin(), driver.begin() + 10),
      damaged_font = {'x'};
  const auto arrange = [&](const GameDir& dir) {
    dir.Write("EGAVGA.BGI", damaged_driver);
    dir.Write("LITT.CHR", damaged_font);
  };
  struct Point {
    SysCall call;
    int nth;
    bool of_folder;  // the folder's flush after a rename: its failure costs nothing now
  };
  std::vector<Point> points;
  {
    GameDir dir(false);
    arrange(dir);
    const std::string trace = dir.path() + "/../trace.txt";
    ASSERT_EQ(StockInChild(dir.path(), installed.path(), std::nullopt, trace), 0);
    std::ifstream in(trace);
    std::map<std::string, int> counts;
    for (std::string call, name; in >> call >> name;) {
      for (SysCall c : {SysCall::kOpen, SysCall::kRead, SysCall::kWrite, SysCall::kFsync,
                        SysCall::kRename, SysCall::kUnlink})
        if (call == SysCallName(c))
          points.push_back({c, ++counts[call], c == SysCall::kFsync && name[0] != '.'});
    }
  }
  ASSERT_GE(points.size(), 8u) << "two copies: make, write, flush and rename each";
  int runs = 0;
  for (const auto& [call, nth, of_folder] : points) {
    for (const int error : {EIO, 0}) {  // 0: killed just before the call
      GameDir dir(false);
      arrange(dir);
      const std::string at = std::string(SysCallName(call)) + " #" + std::to_string(nth) +
                             (error ? " failed" : " killed");
      const int code = StockInChild(dir.path(), installed.path(), FaultPlan{call, nth, error});
      ++runs;
      EXPECT_EQ(code, !error ? kKilledExit : of_folder ? 0 : 1) << at;
      const std::vector<uint8_t> d = dir.Read("EGAVGA.BGI"), f = dir.Read("LITT.CHR");
      EXPECT_TRUE(d == damaged_driver || d == driver) << at << ": " << d.size() << " bytes";
      EXPECT_TRUE(f == damaged_font || f == font) << at << ": " << f.size() << " bytes";
      // The next start repairs both and leaves nothing else.
      ASSERT_EQ(StockInChild(dir.path(), installed.path(), std::nullopt), 0) << at;
      EXPECT_EQ(dir.Read("EGAVGA.BGI"), driver) << at;
      EXPECT_EQ(dir.Read("LITT.CHR"), font) << at;
      EXPECT_EQ(dir.List(), (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR"})) << at;
    }
  }
  std::printf("%zu calls of the copy, %d runs failed or killed at one\n", points.size(), runs);
}

// Real kills during the copy: a process stocks the folder from two installations in turn, over
// and over, and is killed by SIGKILL at random moments. Each copy is always one installation's
// file, whole.
TEST(GameFolder, SigkillDuringTheCopyLeavesWholeCopies) {
  GameDir a, b, dir(false);
  std::vector<uint8_t> other = a.Read("LITT.CHR");
  other.resize(other.size() * 3, 7);  // a larger file: the copy takes longer
  b.Write("LITT.CHR", other);
  std::mt19937 random(20261220);
  for (int i = 0; i < 100; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool first = true;; first = !first)
        (void)frontend::StockFolder(dir.path(), (first ? b : a).path(),
                                    frontend::Refresh::kWhenDifferent);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (const char* name : kDataFiles) {
      if (!dir.Exists(name)) continue;  // killed before the first copy was in place
      const std::vector<uint8_t> copy = dir.Read(name);
      ASSERT_TRUE(copy == a.Read(name) || copy == b.Read(name))
          << "kill " << i << ": " << name << " of " << copy.size() << " bytes";
    }
  }
  ASSERT_TRUE(frontend::StockFolder(dir.path(), a.path(), frontend::Refresh::kWhenDifferent));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR"}));
}

// What a killed copy of the data files left (a killed --play's, say) goes at every start, in any
// folder: kudlen-replay's, the window's with --dir and in its current folder. The pet and the
// player's own files stay.
TEST(GameFolder, EveryStartSweepsWhatAKilledCopyLeft) {
  const std::string window = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                             std::string(KUDLEN_BUILD_DIR) + "/kudlen";
  const std::string starts[] = {
      std::string(KUDLEN_REPLAY) + " --dir . --keys x,esc",
      window + " --dir .",
      window,
  };
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    GameDir dir;
    dir.Write("kudlen.dat", std::vector<uint8_t>(62, 0));
    dir.Write("notes.txt", {1, 2});
    const auto kept = dir.List();
    dir.Write(".EGAVGA.BGI.new-a1b2c3", {9});
    dir.Write(".LITT.CHR.new-d4e5f6", {9, 9});
    RunShell("cd " + ShellQuoted(dir.path()) + " && " + start, dir.path() + "/..");
    std::vector<std::string> left = dir.List();
    std::erase(left, "kudlen.dat");
    std::vector<std::string> want = kept;
    std::erase(want, "kudlen.dat");
    EXPECT_EQ(left, want);
  }
}

TEST(GameFolder, FolderThatCannotBeMadeIsReported) {
  GameDir scratch(false);
  scratch.Write("file", {1});
  const Result<std::string> stocked =
      frontend::StockFolder(scratch.File("file/kudlen"), "", frontend::Refresh::kWhenDifferent);
  ASSERT_FALSE(stocked);
  EXPECT_NE(stocked.reason().find("cannot make the game folder"), std::string::npos)
      << stocked.reason();
  // Without installed data files the folder is still made: the game then says what is missing.
  EXPECT_TRUE(frontend::StockFolder(scratch.File("empty"), "", frontend::Refresh::kWhenDifferent));
  EXPECT_TRUE(fs::is_directory(scratch.File("empty")));
}

}  // namespace
}  // namespace kudlen::testing
