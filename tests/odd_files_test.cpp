// Odd files and odd starts that must never lose a pet: look-alike entries beside the save, a
// second copy of the game, modes and links, closed standard streams, resource limits, data files
// that are not small regular files, and outputs that name the save or cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/program_end.h"
#include "driver/game.h"
#include "files/png_file.h"
#include "files/word_files.h"
#include "pet_files.h"
#include "platform/headless/headless_services.h"
#include "png_reader.h"
#include "replay.h"

namespace kudlen::testing {
using namespace kudlen::headless;
namespace fs = std::filesystem;
namespace {

const std::string kClock = "2026-03-05 10:00:00";

// A living pet last reckoned on the replay's date, marked in its feed count.
PetRecord Pet(int marker) {
  PetRecord pet = TestPet(50, 60, 20, 4);
  pet.LogCount(CareAction::kFeed) = int16_t(marker);
  return pet;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command line; gives its exit code.
int Shell(const std::string& line) {
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Entries with the save's name in other letter case, of other kinds, beside the real save: the
// real one is loaded and saved, the others stay as they were.
struct LookAlike {
  const char* what;
  const char* save_name;                        // the real save
  std::function<void(const GameDir&)> arrange;  // the look-alike
};
void PrintTo(const LookAlike& c, std::ostream* os) { *os << c.what; }
class LookAlikes : public ::testing::TestWithParam<LookAlike> {};

TEST_P(LookAlikes, NeverHideTheSave) {
  GameDir dir;
  dir.Write(GetParam().save_name, SaveFileBytes(Pet(9)));
  GetParam().arrange(dir);
  const auto listed = dir.List();
  ReplayResult r = RunReplay(dir, {.clock = kClock, .keys = "x,esc"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(SavedRecord(dir.Read(GetParam().save_name)), Pet(9));
  EXPECT_EQ(dir.List(), listed);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFile, LookAlikes,
    ::testing::Values(
        LookAlike{"a folder named as the game creates the save", "KUDLEN.DAT",
                  [](const GameDir& d) { fs::create_directory(d.File("kudlen.dat")); }},
        LookAlike{"a folder named as the game searches", "kudlen.dat",
                  [](const GameDir& d) { fs::create_directory(d.File("Kudlen.dat")); }},
        LookAlike{"a FIFO", "KUDLEN.DAT",
                  [](const GameDir& d) { mkfifo(d.File("kudlen.dat").c_str(), 0644); }},
        LookAlike{"a dangling link", "Kudlen.Dat",
                  [](const GameDir& d) { fs::create_symlink("nowhere", d.File("kudlen.dat")); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A folder that can be entered but not listed: the save the game wrote (under the name it
// creates) is found; when nothing can be found, the game stops rather than make a new pet that
// could go over a save it cannot see.
TEST(SaveFile, AFolderThatCannotBeListed) {
  GameDir dir;
  const std::string game = dir.path();
  auto look_as_nobody = [&](bool with_save) {
    if (with_save) {
      dir.Write("kudlen.dat", SaveFileBytes(Pet(3)));
    } else {
      dir.Remove("kudlen.dat");
    }
    const pid_t child = fork();
    if (child == 0) {
      // Root lists every folder: the look is made as nobody.
      if (getuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(90);
      }
      if (chdir(game.c_str()) != 0) _exit(91);
      try {
        _exit(SearchFile("Kudlen.dat", std::nullopt).empty() ? 10 : 11);
      } catch (const ProgramEnd& end) {
        _exit(end.exit_code);
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  chmod(fs::path(game).parent_path().c_str(), 0711);
  chmod(game.c_str(), 0711);
  EXPECT_EQ(look_as_nobody(true), 11);
  EXPECT_EQ(look_as_nobody(false), 5);
  chmod(game.c_str(), 0755);
}

// A folder along PATH is read once and then again only when it changes: a save that appears
// there under any spelling is seen by the next look, one that goes is no longer seen.
TEST(SaveFile, AFolderOnPathIsListedAgainWhenItChanges) {
  GameDir dir;
  const std::string other = dir.path() + "/../on-path";
  fs::create_directory(other);
  const auto before = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(SearchFile("Kudlen.dat", other), "");
  std::ofstream(other + "/KUDLEN.DAT") << "x";
  EXPECT_EQ(SearchFile("Kudlen.dat", other), other + "/KUDLEN.DAT");
  fs::rename(other + "/KUDLEN.DAT", other + "/kudlen.Dat");
  EXPECT_EQ(SearchFile("Kudlen.dat", other), other + "/kudlen.Dat");
  fs::remove(other + "/kudlen.Dat");
  EXPECT_EQ(SearchFile("Kudlen.dat", other), "");
  fs::current_path(before);
}

// Another copy of the game in the same folder writes its pet while this one greets the player:
// this copy loads that pet instead of saving a record it never set up over it.
TEST(SaveFile, ASaveWrittenDuringTheGreetingIsLoadedNotOverwritten) {
  GameDir dir;
  const auto before = fs::current_path();
  fs::current_path(dir.path());
  Screen screen;
  HeadlessServices io(*ParseKeyList("x,esc"), *ParseClock(kClock));
  io.OnWait([&](int ms) {
    if (ms == 12000) dir.Write("kudlen.dat", SaveFileBytes(Pet(4)));  // the greeting's pause
  });
  const int code = RunGame(screen, io);
  fs::current_path(before);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")), Pet(4));
}

// A save keeps its mode (a private one stays private), a new one follows the umask, and a save
// that is a link stays a link, its target replaced whole.
TEST(SaveFile, ModesAndLinksAreKept) {
  GameDir dir;
  dir.Write("kudlen.dat", SaveFileBytes(Pet(1)));
  chmod(dir.File("kudlen.dat").c_str(), 0600);
  ASSERT_EQ(RunReplay(dir, {.clock = kClock, .keys = "x,esc"}).exit_code, 0);
  struct stat st;
  ASSERT_EQ(stat(dir.File("kudlen.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  dir.Remove("kudlen.dat");
  const mode_t mask = umask(027);
  ReplayResult r = RunReplay(dir, {.clock = kClock, .keys = "x,esc"});
  umask(mask);
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_EQ(stat(dir.File("kudlen.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A mask that leaves nothing (the browser runtime's own) still gives the game a save it can
  // load and replace: the new pet's placeholder, then the pet saved over it, then loaded.
  dir.Remove("kudlen.dat");
  umask(0777);
  r = RunReplay(dir, {.clock = kClock, .keys = "x,esc"});
  ReplayResult next = RunReplay(dir, {.clock = kClock, .keys = "x,esc"});
  umask(mask);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(next.exit_code, 0) << next.out;
  ASSERT_EQ(stat(dir.File("kudlen.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string synced = dir.path() + "/../synced";
  fs::create_directory(synced);
  dir.Remove("kudlen.dat");
  { std::ofstream(synced + "/pet.dat", std::ios::binary) << std::string(62, '\0'); }
  std::vector<uint8_t> bytes = SaveFileBytes(Pet(6));
  std::ofstream(synced + "/pet.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), 62);
  fs::create_symlink("../synced/pet.dat", dir.File("kudlen.dat"));
  ASSERT_EQ(RunReplay(dir, {.clock = kClock, .keys = "x,esc"}).exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("kudlen.dat")));
  EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")), Pet(6));
  EXPECT_EQ(fs::directory_iterator(synced) == fs::directory_iterator(), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(synced), fs::directory_iterator()), 1);
}

// A save that is a link to what is no regular file: the start finds no save, and the new pet's
// save stops with the creation's report instead of replacing what the link names, which keeps its
// kind; nothing in the game folder changes. A link that names nothing yet makes the file it names
// and stays a link. The device is a stand-in made in the test's scratch folder (the null device's
// number), never one of the machine's own.
TEST(SaveFile, ALinkIsWrittenThroughOnlyToARegularFile) {
  struct Case {
    const char* what;
    // Makes the link's target at `path`; false when it cannot be made here.
    std::function<bool(const std::string& path)> make;
    mode_t kind;  // what the target stays; 0: the save is made there
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, S_IFIFO},
      {"a socket",
       [](const std::string& p) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (p.size() >= sizeof address.sun_path) return false;
         std::copy(p.begin(), p.end(), address.sun_path);
         const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound;
       },
       S_IFSOCK},
      {"a device",
       [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       S_IFCHR},
      {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, S_IFDIR},
      {"a name not taken yet", [](const std::string&) { return true; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir dir;
    const std::string elsewhere = fs::path(dir.path()).parent_path().string() + "/elsewhere";
    fs::create_directory(elsewhere);
    const std::string target = elsewhere + "/target";
    if (!c.make(target)) {
      std::printf("%s: cannot be made here (not root?), not tried\n", c.what);
      continue;
    }
    fs::create_symlink(target, dir.File("kudlen.dat"));
    const auto listed = dir.List();
    const ReplayResult r = RunReplay(dir, {.clock = kClock, .keys = "x,esc"});
    EXPECT_TRUE(fs::is_symlink(dir.File("kudlen.dat")));
    EXPECT_EQ(dir.List(), listed);
    struct stat st;
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    if (c.kind) {
      EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
      EXPECT_EQ(r.out, StopReport(5, FileOp::kCreate) + "\n");
      EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "the link's target was replaced";
      EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1)
          << "something was left beside the target";
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_size, 62);
    }
  }
}

// Started with standard output and error closed, the stop report of a short save goes nowhere:
// it never lands in the save, which stays as it was.
TEST(SaveFile, ClosedStandardStreamsNeverReachTheSave) {
  GameDir dir;
  std::vector<uint8_t> short_save = SaveFileBytes(Pet(2));
  short_save.pop_back();
  dir.Write("kudlen.dat", short_save);
  const int code = Shell(std::string(KUDLEN_REPLAY) + " --dir " + Quoted(dir.path()) + " --clock " +
                         Quoted(kClock) + " --keys x,esc >&- 2>&-");
  EXPECT_EQ(code, 100);
  EXPECT_EQ(dir.Read("kudlen.dat"), short_save);
}

// The file size limit: the save stops with 101 like a full disk, instead of the game being killed
// by its signal, and leaves the old save whole and no temporary file.
TEST(SaveFile, TheFileSizeLimitStopsWith101) {
  GameDir dir;
  dir.Write("kudlen.dat", SaveFileBytes(Pet(5)));
  const std::string out = dir.path() + "/../out.txt";
  // The report goes through a pipe: a file of its own would meet the same limit.
  const int code =
      Shell("bash -c " +
            Quoted("set -o pipefail; (ulimit -f 0; exec " + std::string(KUDLEN_REPLAY) + " --dir " +
                   dir.path() + " --clock \"" + kClock + "\" --keys x,esc) | cat > " + out));
  EXPECT_EQ(code, 101);
  EXPECT_EQ(Slurp(out), "Runtime error 101 at 0001:0040.\n");
  EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")), Pet(5));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR", "kudlen.dat"}));
}

// Data files that are not small regular files: a bad driver file ends the start with exit 1 and
// its reason, a bad font falls back to the 8 x 8 font as a missing one does; none hangs.
struct OddData {
  const char* what;
  std::function<void(const std::string& path)> make;
};
void PrintTo(const OddData& c, std::ostream* os) { *os << c.what; }
class OddDataFiles : public ::testing::TestWithParam<OddData> {};

TEST_P(OddDataFiles, AreRefusedAtOnce) {
  GameDir missing_font;
  missing_font.Remove("LITT.CHR");
  const ReplayResult plain = RunReplay(missing_font, {.clock = kClock, .keys = "x"});
  for (const char* file : {"EGAVGA.BGI", "LITT.CHR"}) {
    GameDir dir;
    dir.Remove(file);
    GetParam().make(dir.File(file));
    const std::string out = dir.path() + "/../out.txt", err = dir.path() + "/../err.txt";
    // Bounded in time: a FIFO used to block the start for good.
    const int code =
        Shell("timeout 20 " + std::string(KUDLEN_REPLAY) + " --dir " + Quoted(dir.path()) +
              " --clock " + Quoted(kClock) + " --keys x" + " --screenshot " +
              Quoted(dir.path() + "/../shot.png") + " > " + Quoted(out) + " 2> " + Quoted(err));
    if (std::string(file) == "EGAVGA.BGI") {
      EXPECT_EQ(code, 1) << GetParam().what;
      EXPECT_EQ(Slurp(err),
                "kudlen-replay: cannot start graphics: EGAVGA.BGI is not a valid display driver "
                "file\n")
          << GetParam().what;
    } else {
      EXPECT_EQ(code, plain.exit_code) << GetParam().what;
      const std::optional<Screen::Pixels> shot = ReadPng(dir.path() + "/../shot.png");
      ASSERT_TRUE(shot) << GetParam().what;
      EXPECT_TRUE(*shot == plain.screen) << GetParam().what << ": not the 8 x 8 font's picture";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, OddDataFiles,
    ::testing::Values(OddData{"a folder", [](const std::string& p) { fs::create_directory(p); }},
                      OddData{"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
                      OddData{"a device",
                              [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
                      OddData{"a huge file",
                              [](const std::string& p) {
                                std::ofstream(p) << "x";
                                fs::resize_file(p, uint64_t(1) << 32);
                              }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Outputs of kudlen-replay that cannot be written end the run with exit code 2 and a line; one
// that names the save is refused before the game runs and the save stays whole.
TEST(ReplayOutputs, UnwritableTargetsAndTheSaveAreRefused) {
  GameDir dir;
  dir.Write("kudlen.dat", SaveFileBytes(Pet(7)));
  const std::string nowhere = dir.path() + "/../no/such/folder";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tones", nowhere + "/tones.txt"},
        std::vector<std::string>{"--screenshot", nowhere + "/shot.png"},
        std::vector<std::string>{"--shots", nowhere},
        std::vector<std::string>{"--speaker-log", dir.File("KUDLEN.DAT")}}) {
    const std::string err = dir.path() + "/../err.txt";
    const int code = Shell(std::string(KUDLEN_REPLAY) + " --dir " + Quoted(dir.path()) +
                           " --clock " + Quoted(kClock) + " --keys x,esc " + args[0] + " " +
                           Quoted(args[1]) + " > /dev/null 2> " + Quoted(err));
    EXPECT_EQ(code, 2) << args[0] << " " << args[1];
    const std::string message = Slurp(err);
    EXPECT_TRUE((message.starts_with("kudlen-replay: cannot write ") ||
                 message.ends_with("which no output may replace\n")) &&
                std::count(message.begin(), message.end(), '\n') == 1)
        << message;
    EXPECT_EQ(SavedRecord(dir.Read("kudlen.dat")), Pet(7)) << args[0];
  }
}

// Only four-digit years: the record keeps the year in 16 bits.
TEST(ReplayOutputs, ClockYearsOutsideFourDigitsAreRefused) {
  struct {
    const char* clock;
    bool accepted;
  } cases[] = {{"0999-12-31 23:59:59", false},  {"1000-01-01 00:00:00", true},
               {"9999-12-31 10:00:00", true},   {"10000-01-01 00:00:00", false},
               {"99999-01-01 00:00:00", false}, {"2147485547-01-01 00:00:00", false}};
  for (const auto& c : cases) {
    GameDir dir;
    ReplayResult r = RunReplay(dir, {.clock = c.clock, .keys = "x"});
    EXPECT_EQ(r.exit_code, c.accepted ? 3 : 2) << c.clock << ": " << r.err;
  }
}

}  // namespace
}  // namespace kudlen::testing
