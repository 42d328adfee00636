// The game folder: which folder a start plays in, where the installed data files are found, and
// how the player's own folder is made and stocked without touching the pet.
#include "frontend/game_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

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
  for (const char* name : kDataFiles) SetTime(installed.File(name), 1000000);
  Result<std::string> stocked = frontend::StockFolder(folder, installed.path());
  ASSERT_TRUE(stocked) << stocked.reason();
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the player's folder is the player's alone";
  for (const char* name : kDataFiles) {
    EXPECT_EQ(installed.Read(name), scratch.Read(std::string("deep/data/kudlen/") + name));
    EXPECT_EQ(ModTime(folder + "/" + name), 1000000) << "the copy keeps the installed time";
  }
  EXPECT_EQ(*stocked, "");

  // The pet and a player's own file stay as they are, at every later start.
  const std::vector<uint8_t> pet = SaveFileBytes(TestPet(7, 7, 7, 7, {7, 7, 7}));
  scratch.Write("deep/data/kudlen/kudlen.dat", pet);
  SetTime(folder + "/kudlen.dat", 5000);
  // An installed file no newer than the copy is left; a newer one replaces the copy.
  installed.Write("LITT.CHR", {1, 2, 3});
  SetTime(installed.File("LITT.CHR"), 1000000);
  installed.Write("EGAVGA.BGI", {4, 5});
  SetTime(installed.File("EGAVGA.BGI"), 2000000);
  stocked = frontend::StockFolder(folder, installed.path());
  ASSERT_TRUE(stocked) << stocked.reason();
  EXPECT_NE(scratch.Read("deep/data/kudlen/LITT.CHR"), installed.Read("LITT.CHR"));
  EXPECT_EQ(scratch.Read("deep/data/kudlen/EGAVGA.BGI"), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(scratch.Read("deep/data/kudlen/kudlen.dat"), pet);
  EXPECT_EQ(ModTime(folder + "/kudlen.dat"), 5000);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR", "kudlen.dat"}))
      << "no temporary file left behind";
}

TEST(GameFolder, FolderThatCannotBeMadeIsReported) {
  GameDir scratch(false);
  scratch.Write("file", {1});
  const Result<std::string> refused = frontend::StockFolder(scratch.File("file/kudlen"), "");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.reason().find("cannot make the game folder"), std::string::npos)
      << refused.reason();
  // Without installed data files the folder is still made: the game then says what is missing.
  EXPECT_TRUE(frontend::StockFolder(scratch.File("empty"), ""));
  EXPECT_TRUE(fs::is_directory(scratch.File("empty")));
}

}  // namespace
}  // namespace kudlen::testing
