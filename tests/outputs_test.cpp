// The one rule for outputs, over every option and variable that writes a file: the save (in any
// letter case, through a link), a data file, the diary, a FIFO that no program reads, a full disk
// and an unwritable folder. Each run ends at once with its exit code and one line, the save and the
// data files stay byte for byte as they were, and no empty or half output is left under its name.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "pet_files.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) { return ShellQuoted(s); }

std::vector<uint8_t> GameDirRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An output asked for: the command line (from the game folder as the current directory) that
// asks for it at PATH, and the line its refusal begins with after the program's name.
struct Output {
  const char* what;
  std::function<std::string(const std::string& path)> command;
};

const std::string kReplayRun =
    std::string(KUDLEN_REPLAY) + " --dir . --clock '2026-03-05 10:00:00' --keys x,right ";
// The window without a display: every output is checked and opened before the display is.
const std::string kWindow = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                            std::string(KUDLEN_BUILD_DIR) + "/kudlen --dir . ";

const Output kOutputs[] = {
    {"--screenshot", [](const std::string& p) { return kReplayRun + "--screenshot " + Quoted(p); }},
    {"--shots", [](const std::string& p) { return kReplayRun + "--shots " + Quoted(p); }},
    {"--speaker-log",
     [](const std::string& p) { return kReplayRun + "--speaker-log " + Quoted(p); }},
    {"--tones", [](const std::string& p) { return kReplayRun + "--tones " + Quoted(p); }},
    {"--screen-text",
     [](const std::string& p) { return kReplayRun + "--screen-text " + Quoted(p); }},
    {"--fault-trace",
     [](const std::string& p) { return kReplayRun + "--fault-trace " + Quoted(p); }},
    {"--record", [](const std::string& p) { return kWindow + "--record " + Quoted(p); }},
    {"the window's --speaker-log",
     [](const std::string& p) { return kWindow + "--speaker-log " + Quoted(p); }},
    {"KUDLEN_SPEAKER_LOG",
     [](const std::string& p) { return "env KUDLEN_SPEAKER_LOG=" + Quoted(p) + " " + kWindow; }},
    {"KUDLEN_TONE_LOG",
     [](const std::string& p) { return "env KUDLEN_TONE_LOG=" + Quoted(p) + " " + kWindow; }},
    {"--calendar", [](const std::string& p) { return kWindow + "--calendar " + Quoted(p); }},
};

enum class Expect { kProtected, kNoReader, kFull, kUnwritable };

struct Target {
  const char* what;
  Expect expect;
  // Makes the target beside the game folder `game` (in `scratch`); gives the path to name.
  std::function<std::string(const GameDir& game, const std::string& scratch)> make;
};

const Target kTargets[] = {
    {"the save", Expect::kProtected,
     [](const GameDir&, const std::string&) { return "kudlen.dat"; }},
    {"the save in capitals", Expect::kProtected,
     [](const GameDir& g, const std::string&) { return g.File("KUDLEN.DAT"); }},
    {"the save in mixed case", Expect::kProtected,
     [](const GameDir&, const std::string&) { return "./Kudlen.Dat"; }},
    {"a link to the save", Expect::kProtected,
     [](const GameDir& g, const std::string& s) {
       fs::create_symlink(g.File("kudlen.dat"), s + "/link");
       return s + "/link";
     }},
    {"another hard link of the save", Expect::kProtected,
     [](const GameDir& g, const std::string& s) {
       fs::create_hard_link(g.File("kudlen.dat"), s + "/hard");
       return s + "/hard";
     }},
    {"a link to where the save's name would be taken", Expect::kProtected,
     [](const GameDir& g, const std::string& s) {
       fs::create_symlink(g.File("KUDLEN.dat"), s + "/dangling");
       return s + "/dangling";
     }},
    {"another folder's save (the player's own pet, say)", Expect::kProtected,
     [](const GameDir& g, const std::string& s) {
       fs::create_directory(s + "/other");
       fs::copy_file(g.File("kudlen.dat"), s + "/other/kudlen.dat");
       return s + "/other/kudlen.dat";
     }},
    {"a link of another name to where another folder's save would be", Expect::kProtected,
     [](const GameDir&, const std::string& s) {
       fs::create_directory(s + "/new");
       fs::create_symlink(s + "/new/Kudlen.DAT", s + "/pet");
       return s + "/pet";
     }},
    {"the display driver", Expect::kProtected,
     [](const GameDir&, const std::string&) { return "EGAVGA.BGI"; }},
    {"the font, in lower case", Expect::kProtected,
     [](const GameDir& g, const std::string&) { return g.File("litt.chr"); }},
    {"the diary's name, in capitals", Expect::kProtected,
     [](const GameDir&, const std::string&) { return "KUDLEN-DIARY.CSV"; }},
    {"a FIFO that no program reads", Expect::kNoReader,
     [](const GameDir&, const std::string& s) {
       mkfifo((s + "/fifo").c_str(), 0644);
       return s + "/fifo";
     }},
    {"a full disk", Expect::kFull,
     [](const GameDir&, const std::string& s) {
       fs::create_directory(s + "/full");
       return s + "/full/out";
     }},
    {"an unwritable folder", Expect::kUnwritable,
     [](const GameDir&, const std::string& s) { return s + "/locked/out"; }},
};

// A folder no process may write into, root's included: a read-only file system when this runs
// as root (which file modes do not stop), else a folder of mode 0555. False when neither can be.
bool MakeUnwritable(const std::string& dir) {
  fs::create_directory(dir);
  if (geteuid() != 0) return chmod(dir.c_str(), 0555) == 0;
  return mount("kudlen-test", dir.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
}

TEST(Outputs, NoOptionOrVariableWritesOverTheGameOrHangs) {
  const std::vector<uint8_t> save = SaveFileBytes(TestPet(50, 60, 20, 4));
  int runs = 0;
  for (const Output& output : kOutputs) {
    for (const Target& target : kTargets) {
      const std::string what = std::string(output.what) + " naming " + target.what;
      GameDir game;
      game.Write("kudlen.dat", save);
      const std::string scratch = fs::path(game.path()).parent_path().string();
      const std::vector<std::string> listed = game.List();
      const std::vector<uint8_t> driver = game.Read("EGAVGA.BGI"), font = game.Read("LITT.CHR");
      std::string path = target.make(game, scratch);
      if (target.expect == Expect::kUnwritable && !MakeUnwritable(scratch + "/locked")) {
        ADD_FAILURE() << what << ": no unwritable folder can be made here";
        continue;
      }
      if (output.what == std::string("--shots") && target.expect != Expect::kProtected &&
          target.expect != Expect::kNoReader) {
        path = fs::path(path).parent_path().string();  // the shots' folder itself
      }
      // A full disk: the file size limit at nothing, in a shell of the run's own.
      const std::string limit = target.expect == Expect::kFull ? "ulimit -f 0; " : "";
      const ShellResult r = RunShell(
          "cd " + Quoted(game.path()) + " && " + limit + "exec timeout 30 " + output.command(path),
          scratch);
      const int code = r.exit_code;
      ++runs;
      const std::string& message = r.err;
      EXPECT_NE(code, 124) << what << ": the run did not end";
      // Without a display the window plays no tone: its speaker log meets the full disk only in
      // tests/window_faults_test.sh. A game that never started leaves no log.
      const std::string name = output.what;
      const bool window_log = name == "KUDLEN_TONE_LOG" || name == "KUDLEN_SPEAKER_LOG" ||
                              name == "the window's --speaker-log";
      const bool no_tones = window_log && target.expect == Expect::kFull;
      // The calendar is written after the checks, as its command's last step: a file that cannot
      // take it ends the command with exit code 1.
      const bool late = name == "--calendar" && target.expect != Expect::kProtected;
      EXPECT_EQ(code, no_tones || late ? 1 : 2) << what << ": " << message;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << what << ": " << message;
      switch (target.expect) {
        case Expect::kProtected:
          EXPECT_NE(message.find("which no output may replace"), std::string::npos)
              << what << ": " << message;
          break;
        case Expect::kNoReader:
          EXPECT_TRUE(message.find("no program reads") != std::string::npos ||
                      message.find("cannot write into") != std::string::npos)
              << what << ": " << message;
          break;
        case Expect::kFull:
          EXPECT_NE(message.find(no_tones ? "no display" : "File too large"), std::string::npos)
              << what << ": " << message;
          break;
        case Expect::kUnwritable:
          EXPECT_NE(message.find("cannot write"), std::string::npos) << what << ": " << message;
          break;
      }
      EXPECT_EQ(game.Read("kudlen.dat"), save) << what;
      EXPECT_EQ(game.Read("EGAVGA.BGI"), driver) << what;
      EXPECT_EQ(game.Read("LITT.CHR"), font) << what;
      EXPECT_EQ(game.List(), listed) << what;
      if (target.expect == Expect::kFull) {
        // Nothing under the output's name, and no temporary file beside it.
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(scratch + "/full"))
          left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << what << ": " << left.front();
      }
      if (target.expect == Expect::kUnwritable && geteuid() == 0)
        umount((scratch + "/locked").c_str());
    }
  }
  std::printf("%d runs: %zu outputs x %zu targets\n", runs, std::size(kOutputs),
              std::size(kTargets));
}

// The reports written to standard output ("--calendar -", "--status") when standard output is open
// on the save or a data file, in the game folder or in another: refused on one line before
// anything is written; on a plain file they are written.
TEST(Outputs, StandardOutputOnThePetIsRefused) {
  const std::vector<uint8_t> save = SaveFileBytes(TestPet(50, 60, 20, 4));
  struct Case {
    const char* what;
    const char* redirect;  // standard output, from the game folder
    bool refused;
  };
  const Case cases[] = {
      {"the save, read and write", "1<> kudlen.dat", true},
      {"the save in capitals, appended", ">> KUDLEN.DAT", true},
      {"another hard link of the save", "1<> ../hard", true},
      {"the driver", "1<> EGAVGA.BGI", true},
      {"another folder's save", "1<> ../other/kudlen.dat", true},
      {"a plain file", "> ../report", false},
  };
  for (const char* option : {"--calendar -", "--chart -", "--status", "--status --format json"}) {
    for (const Case& c : cases) {
      const std::string what = std::string(option) + " onto " + c.what;
      GameDir game;
      game.Write("kudlen.dat", save);
      const std::string scratch = fs::path(game.path()).parent_path().string();
      fs::create_directory(scratch + "/other");
      fs::copy_file(game.File("kudlen.dat"), scratch + "/other/kudlen.dat");
      fs::create_hard_link(game.File("kudlen.dat"), scratch + "/hard");
      const std::vector<uint8_t> driver = game.Read("EGAVGA.BGI");
      const ShellResult r = RunShell("cd " + Quoted(game.path()) + " && exec timeout 30 " +
                                         kWindow + option + " " + c.redirect,
                                     scratch);
      EXPECT_EQ(r.exit_code, c.refused ? 2 : 0) << what << ": " << r.err;
      if (c.refused) {
        EXPECT_NE(r.err.find("standard output is"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
      }
      EXPECT_EQ(game.Read("kudlen.dat"), save) << what;
      EXPECT_EQ(game.Read("EGAVGA.BGI"), driver) << what;
      EXPECT_EQ(GameDirRead(scratch + "/other/kudlen.dat"), save) << what;
    }
  }
}

// The diary beside the save, as each game's end appends to it (kudlen-replay --diary, as the game
// keeps kudlen-diary.csv): whatever the diary is, the game ends as it ends without one, with the
// same exit code and the same save; a diary that cannot take the line is left byte for byte as it
// was, and one that can has every line it had and the new one last.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Outputs, TheDiaryNeverStopsAGameNorTouchesTheSave) {
  // Two ways a game ends: Esc after a feeding, and a death (ten days away).
  struct Ending {
    const char* what;
    std::vector<uint8_t> save;
    const char* keys;
    const char* line_start;  // the diary line's moment and ending
  };
  const Ending endings[] = {
      {"Esc", SaveFileBytes(TestPet(50, 60, 20, 4, {2026, 3, 5})), "x,enter,esc",
       "2026-03-05 10:00:"},
      {"a death", SaveFileBytes(TestPet(50, 60, 20, 4, {2026, 2, 20})), "x,space",
       "2026-03-05 10:00:"},
  };
  std::string lines;  // 40 games: more than the 1 KiB that the full disk takes
  for (int i = 0; i < 40; ++i) lines += "2026-02-01 10:00:00,esc,,50,60,20,4,1,0,0,0,0,0,0\n";
  const std::string kept =
      "time,ended,cause,love,health,weight,age,feed,cure,play,sleep,clean,"
      "wash,new_pets\n" +
      lines;
  enum class Diary { kWritten, kLeft };
  struct Case {
    const char* what;
    Diary expect;
    std::function<void(const GameDir&)> make;  // makes the diary as kudlen-diary.csv
    const char* limit;                         // the shell's file size limit, in KiB
  };
  const std::string damaged = std::string("\x01\xff garbage, not,a line\n\0\0half a li", 33);
  const Case cases[] = {
      {"no diary yet", Diary::kWritten, [](const GameDir&) {}, ""},
      {"a diary of 40 games", Diary::kWritten,
       [&](const GameDir& g) { g.Write("kudlen-diary.csv", Bytes(kept)); }, ""},
      {"a damaged diary", Diary::kWritten,
       [&](const GameDir& g) { g.Write("kudlen-diary.csv", Bytes(damaged)); }, ""},
      {"a full disk", Diary::kLeft,
       [&](const GameDir& g) { g.Write("kudlen-diary.csv", Bytes(kept)); }, "ulimit -f 1; "},
      {"a read-only diary", Diary::kLeft,
       [&](const GameDir& g) {
         g.Write("kudlen-diary.csv", Bytes(kept));
         chmod(g.File("kudlen-diary.csv").c_str(), 0444);
       },
       ""},
      {"a diary that is a link to the save", Diary::kLeft,
       [](const GameDir& g) { fs::create_symlink("kudlen.dat", g.File("kudlen-diary.csv")); }, ""},
      {"a diary that is a FIFO", Diary::kLeft,
       [](const GameDir& g) { mkfifo(g.File("kudlen-diary.csv").c_str(), 0644); }, ""},
  };
  const std::string replay = std::string(KUDLEN_REPLAY) + " --dir . --clock '2026-03-05 10:00:00'";
  for (const Ending& ending : endings) {
    // The game as it ends without a diary.
    GameDir plain;
    plain.Write("kudlen.dat", ending.save);
    const ShellResult without =
        RunShell("cd " + Quoted(plain.path()) + " && " + replay + " --keys " + ending.keys,
                 fs::path(plain.path()).parent_path().string());
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + ", ended by " + ending.what;
      GameDir game;
      game.Write("kudlen.dat", ending.save);
      c.make(game);
      const bool link = fs::is_symlink(game.File("kudlen-diary.csv"));
      const bool fifo = fs::is_fifo(fs::symlink_status(game.File("kudlen-diary.csv")));
      const std::vector<uint8_t> before = link || fifo || !game.Exists("kudlen-diary.csv")
                                              ? std::vector<uint8_t>()
                                              : game.Read("kudlen-diary.csv");
      const ShellResult r =
          RunShell("cd " + Quoted(game.path()) + " && " + c.limit + "exec timeout 30 " + replay +
                       " --keys " + ending.keys + " --diary kudlen-diary.csv",
                   fs::path(game.path()).parent_path().string());
      EXPECT_EQ(r.exit_code, without.exit_code) << what << ": " << r.err;
      EXPECT_EQ(game.Exists("kudlen.dat"), plain.Exists("kudlen.dat")) << what;
      if (plain.Exists("kudlen.dat") && game.Exists("kudlen.dat")) {
        EXPECT_EQ(game.Read("kudlen.dat"), plain.Read("kudlen.dat")) << what;
      }
      std::vector<std::string> names = game.List();
      std::erase(names, "kudlen-diary.csv");
      std::vector<std::string> plain_names = plain.List();
      EXPECT_EQ(names, plain_names) << what << ": a file beside the diary";
      if (c.expect == Diary::kLeft) {
        EXPECT_NE(r.err.find("kudlen-diary.csv is left as it was"), std::string::npos)
            << what << ": " << r.err;
        if (link) {
          EXPECT_TRUE(fs::is_symlink(game.File("kudlen-diary.csv"))) << what;
        } else if (!fifo) {
          EXPECT_EQ(game.Read("kudlen-diary.csv"), before) << what;
        }
        continue;
      }
      EXPECT_EQ(r.err, without.err) << what;
      const std::string diary = Text(game.Read("kudlen-diary.csv"));
      const std::string old = Text(before);
      EXPECT_EQ(diary.rfind("time,ended,", 0), 0u) << what << ": " << diary;
      EXPECT_NE(diary.find(old.rfind("time,", 0) == 0 ? old : old + "\n"), std::string::npos)
          << what << ": the old lines are not all there";
      const size_t last = diary.rfind('\n', diary.size() - 2) + 1;
      EXPECT_EQ(diary.compare(last, 17, ending.line_start), 0) << what << ": " << diary;
      EXPECT_EQ(diary.back(), '\n') << what;
    }
  }
}

}  // namespace
}  // namespace kudlen::testing
