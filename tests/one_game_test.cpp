// One game at a time in a folder: a second start on a folder that a game holds says so on one
// line and exits without touching any file; a killed holder's lock goes with it, and the next
// start takes it. Two first starts at once on a new player folder both leave whole copies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/game_files.h"
#include "files/folder_lock.h"
#include "files/link_paths.h"
#include "pet_files.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

namespace fs = std::filesystem;

// Every entry of `dir` with its bytes and its modification time.
std::map<std::string, std::pair<std::vector<uint8_t>, int64_t>> Snapshot(const GameDir& dir) {
  std::map<std::string, std::pair<std::vector<uint8_t>, int64_t>> files;
  for (const std::string& name : dir.List()) {
    struct stat st;
    stat(dir.File(name).c_str(), &st);
    files[name] = {dir.Read(name), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  return files;
}

// A process that holds the lock of `folder` until it is killed.
pid_t HoldLock(const std::string& folder) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    FolderLock lock;
    const Result<FolderLock::Taking> taking = lock.Take(folder);
    const bool taken = taking && taking->outcome == FolderLock::Outcome::kTaken;
    if (write(ready[1], taken ? "y" : "n", 1) != 1) _exit(1);
    for (;;) pause();
  }
  char answer = 0;
  close(ready[1]);
  const bool taken = read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
  return taken ? child : -1;
}

const std::string kWindow = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                            std::string(KUDLEN_BUILD_DIR) + "/kudlen ";

TEST(OneGamePerFolder, ASecondStartTouchesNothingAndAKilledHoldersLockIsTaken) {
  GameDir dir;
  dir.Write("kudlen.dat", SaveFileBytes(TestPet(50, 60, 20, 4)));
  const std::string scratch = fs::path(dir.path()).parent_path().string();
  const auto before = Snapshot(dir);
  EXPECT_EQ(FolderLock::Holder(dir.path()), std::nullopt) << "no game holds it yet";
  const pid_t holder = HoldLock(dir.path());
  ASSERT_GT(holder, 0);
  // The second start finds the running game through its lock, to bring its window forward.
  EXPECT_EQ(FolderLock::Holder(dir.path()), std::optional<int>(holder));
  const std::string replay = std::string(KUDLEN_REPLAY) + " --dir " + ShellQuoted(dir.path()) +
                             " --clock '2026-03-05 10:00:00' --keys x,enter,esc";
  struct {
    const char* what;
    std::string line;
    int code;
  } seconds[] = {
      {"kudlen-replay", replay + " --tones " + ShellQuoted(scratch + "/tones.txt"), 2},
      {"the window", kWindow + "--dir " + ShellQuoted(dir.path()), 1},
      {"the window started in the folder", kWindow, 1},
  };
  for (const auto& second : seconds) {
    const ShellResult r =
        RunShell("cd " + ShellQuoted(dir.path()) + " && exec timeout 20 " + second.line, scratch);
    EXPECT_EQ(r.exit_code, second.code) << second.what << ": " << r.err;
    EXPECT_NE(r.err.find("Kudlen is already running in " + dir.path()), std::string::npos)
        << second.what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << second.what << ": " << r.err;
    EXPECT_EQ(Snapshot(dir), before) << second.what << " touched the folder";
    EXPECT_FALSE(fs::exists(scratch + "/tones.txt")) << second.what;
  }
  // The status report reads without the lock.
  const ShellResult status =
      RunShell(kWindow + "--dir " + ShellQuoted(dir.path()) + " --status", scratch);
  EXPECT_EQ(status.exit_code, 0) << status.err;
  EXPECT_NE(status.out.find("Saved: love 50 %"), std::string::npos) << status.out;

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(FolderLock::Holder(dir.path()), std::nullopt) << "the lock went with its holder";
  const ShellResult next = RunShell(replay, scratch);
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_NE(dir.Read("kudlen.dat"), before.at("kudlen.dat").first) << "the next start played";
}

// Two folders sharing one pet through links are one game: a game held in one refuses a start in
// the other, whichever links to which, and the pet stays as it was.
TEST(OneGamePerFolder, TwoFoldersSharingOnePetAreOneGame) {
  struct Case {
    const char* what;
    const char* a_save;  // A's kudlen.dat: a link to this (from the scratch folder), or a file
    const char* b_save;  // B's
    bool hold_a;         // the running game is in A (else in B)
  };
  const Case cases[] = {
      {"A links to B's save, B runs", "B/kudlen.dat", nullptr, false},
      {"A links to B's save, A runs", "B/kudlen.dat", nullptr, true},
      {"both link to a third folder's file, A runs", "C/pet.dat", "C/pet.dat", true},
  };
  const std::vector<uint8_t> save = SaveFileBytes(TestPet(50, 60, 20, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir a, b;
    const std::string scratch = fs::path(a.path()).parent_path().string();
    const std::string root = scratch + "/shared";
    fs::create_directories(root + "/C");
    fs::create_symlink(b.path(), root + "/B");
    const std::string pet = root + "/" + (c.b_save ? c.b_save : "B/kudlen.dat");
    std::ofstream(pet, std::ios::binary).write(reinterpret_cast<const char*>(save.data()), 62);
    fs::create_symlink(root + "/" + c.a_save, a.File("kudlen.dat"));
    if (c.b_save) fs::create_symlink(root + "/" + c.b_save, b.File("kudlen.dat"));
    const GameDir& held = c.hold_a ? a : b;
    const GameDir& second = c.hold_a ? b : a;
    const pid_t holder = HoldLock(held.path());
    ASSERT_GT(holder, 0);
    const ShellResult r =
        RunShell(std::string(KUDLEN_REPLAY) + " --dir " + ShellQuoted(second.path()) +
                     " --clock '2026-03-05 10:00:00' --keys x,enter,esc",
                 scratch);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("Kudlen is already running in "), std::string::npos) << r.err;
    std::ifstream in(pet, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), save);
  }
}

// Where letter case is kept apart (the scratch folder's file system), folders whose names differ
// in case alone are two folders, each locked under its own name; a name with no letters, or the
// only one of its spellings, is the folder as it is; a spelling that is not there is no folder.
TEST(OneGamePerFolder, FoldersOfOtherSpellingsAreTwoWhereCaseIsKeptApart) {
  GameDir dir(false);
  const std::vector<std::string> names = {"game", "Game", "1999", "Solo-Folder"};
  for (const std::string& name : names) {
    if (!fs::create_directory(dir.File(name)))
      GTEST_SKIP() << "the scratch folder's file system folds letter case";
  }
  const std::string real = fs::canonical(dir.path()).string();
  for (const std::string& name : names) EXPECT_EQ(FolderOnDisk(dir.File(name)), real + "/" + name);
  EXPECT_EQ(FolderOnDisk(dir.File("GAME")), "");
  EXPECT_EQ(FolderOnDisk(dir.File("solo-folder")), "");

  const pid_t holder = HoldLock(dir.File("Game"));
  ASSERT_GT(holder, 0);
  FolderLock lock;
  const Result<FolderLock::Taking> taking = lock.Take(dir.File("game"));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(taking) << taking.reason();
  EXPECT_EQ(taking->outcome, FolderLock::Outcome::kTaken);
}

// Two first starts at the same moment on a player folder that is not there yet: one makes and
// stocks it, the other finds it locked or stocked; neither leaves a part of a file.
TEST(OneGamePerFolder, TwoFirstStartsAtOnceLeaveWholeCopies) {
  GameDir built;  // the data files as the build makes them, the programs' own
  for (int round = 0; round < 10; ++round) {
    GameDir home(false);
    const std::string scratch = fs::path(home.path()).parent_path().string();
    const std::string start = "XDG_DATA_HOME=" + ShellQuoted(home.path()) + " " + kWindow;
    RunShell("cd " + ShellQuoted(home.path()) + " && " + start + "> /dev/null 2> " +
                 ShellQuoted(scratch + "/a.err") + " & " + start + "> /dev/null 2> " +
                 ShellQuoted(scratch + "/b.err") + " & wait",
             scratch);
    const std::string folder = home.path() + "/" + kGameFolderName;
    for (const char* name : kDataFiles) {
      EXPECT_EQ(home.Read(std::string(kGameFolderName) + "/" + name), built.Read(name))
          << "round " << round << ": " << name;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kDriverFileName, kFontFileName}))
        << "round " << round;
  }
}

}  // namespace
}  // namespace kudlen::testing
