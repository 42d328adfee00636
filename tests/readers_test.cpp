// The readers beside the game read as the game does: --status, --play and a recording's start look
// the save up by the game's rules (a regular file, any letter case) and read it bounded (its first
// 62 bytes); a recording is read up to a stated size. Nothing in a file's place (a folder, a FIFO,
// a device, a huge file) hangs or crashes them, and what they found is said in the game's words.
// --play sets the folder up with the recorded game's save, and a clock is taken only in its form.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/game_files.h"
#include "pet_files.h"
#include "platform/headless/headless_services.h"
#include "recording/recorded_game.h"
#include "replay.h"
#include "status/desktop/saved_pet_file.h"

namespace kudlen::testing {
namespace {

namespace fs = std::filesystem;

const std::string kWindow = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                            std::string(KUDLEN_BUILD_DIR) + "/kudlen ";

struct OddEntry {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* status;  // what --status says of it
};

const OddEntry kOddEntries[] = {
    {"a folder", [](const std::string& p) { fs::create_directory(p); }, "is not a file"},
    {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "is not a file"},
    {"a link to /dev/urandom", [](const std::string& p) { fs::create_symlink("/dev/urandom", p); },
     "is not a file"},
    {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "is not a file"},
    {"a sparse file of 4 GiB",
     [](const std::string& p) {
       std::ofstream(p) << "x";
       fs::resize_file(p, uint64_t(1) << 32);
     },
     "Saved: love 0 %"},
};

TEST(Readers, TheStatusReadsTheSaveBoundedAndSaysWhatItFound) {
  for (const OddEntry& e : kOddEntries) {
    GameDir dir;
    const std::string scratch = fs::path(dir.path()).parent_path().string();
    e.make(dir.File("kudlen.dat"));
    const ShellResult r = RunShell(
        "exec timeout 20 " + kWindow + "--dir " + ShellQuoted(dir.path()) + " --status", scratch);
    EXPECT_EQ(r.exit_code, 0) << e.what << ": " << r.err;
    EXPECT_NE(r.out.find(e.status), std::string::npos) << e.what << ": " << r.out;
  }
}

// A save found only along PATH: the game's search finds it and its load then stops with 002 at
// every start; the status report says that, not that a new pet will be greeted.
TEST(Readers, TheStatusAgreesWithTheGameAboutASaveOnPath) {
  GameDir dir;
  const std::string scratch = fs::path(dir.path()).parent_path().string();
  fs::create_directory(scratch + "/onpath");
  GameDir pet;
  pet.Write("kudlen.dat", SaveFileBytes(TestPet(50, 60, 20, 4)));
  fs::copy_file(pet.File("kudlen.dat"), scratch + "/onpath/KUDLEN.DAT");
  const std::string path = "PATH=" + ShellQuoted(scratch + "/onpath") + ":\"$PATH\" ";
  const ShellResult game = RunShell(
      path + KUDLEN_REPLAY + " --dir " + ShellQuoted(dir.path()) + " --keys x,esc", scratch);
  EXPECT_EQ(game.exit_code, 2) << game.out << game.err;
  EXPECT_EQ(game.out, "Runtime error 002 at 0001:0010.\n");
  const ShellResult status =
      RunShell(path + kWindow + "--dir " + ShellQuoted(dir.path()) + " --status", scratch);
  EXPECT_EQ(status.exit_code, 0) << status.err;
  EXPECT_NE(status.out.find("every start stops with \"Runtime error 002 at 0001:0010.\""),
            std::string::npos)
      << status.out;
  EXPECT_EQ(status.out.find("greets a new one"), std::string::npos) << status.out;
}

// A game folder named with a byte that is no UTF-8 and with control characters: the text report
// shows no control character but its line breaks, and the JSON report is valid UTF-8.
TEST(Readers, TheStatusOfAnOddlyNamedFolderIsPrintableAndValidUtf8) {
  GameDir dir;
  const std::string scratch = fs::path(dir.path()).parent_path().string();
  const std::string odd = scratch + "/caf\xe9\x1b[2J\x07\ttab";
  fs::create_directory(odd);
  for (const char* format : {"", " --format json"}) {
    const ShellResult r =
        RunShell(kWindow + "--dir " + ShellQuoted(odd) + " --status" + format, scratch);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char c : r.out) {
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << format << ": " << r.out;
    }
    const bool json = *format != 0;
    EXPECT_NE(r.out.find(json ? "caf\\ufffd\\u001b[2J\\u0007\\u0009tab" : "\\x1b[2J\\x07\\x09tab"),
              std::string::npos)
        << r.out;
    if (json) {
      EXPECT_EQ(r.out.find('\xe9'), std::string::npos) << r.out;
    }
  }
}

// A save its reader may not read is said to be so, not taken for no save (looked at as nobody:
// root reads every file).
TEST(Readers, ASaveThatCannotBeReadIsSaidToBe) {
  GameDir dir;
  dir.Write("KUDLEN.DAT", SaveFileBytes(TestPet(50, 60, 20, 4)));
  chmod(dir.File("KUDLEN.DAT").c_str(), 0);
  chmod(fs::path(dir.path()).parent_path().c_str(), 0711);
  chmod(dir.path().c_str(), 0755);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (getuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(90);
    }
    const Result<PetRecord> pet = status::ReadSavedPet(dir.path());
    const std::string why = pet ? std::string() : pet.reason();
    const ssize_t n = write(answer[1], why.data(), why.size());
    _exit(n == ssize_t(why.size()) ? 0 : 91);
  }
  close(answer[1]);
  std::string why;
  char buffer[512];
  for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;) why.append(buffer, size_t(n));
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(why, "The save file " + dir.path() + "/KUDLEN.DAT cannot be read: permission denied.");
}

std::string Recording(const std::optional<std::vector<uint8_t>>& save, const std::string& keys,
                      bool ended = true) {
  std::string text = recording::FormatRecordingStart("2026-03-05 10:00:00", save) + keys;
  return ended ? text + recording::FormatRecordingEnd() : text;
}

// --play reads its recording bounded: nothing in a recording's place hangs it or runs it out of
// memory, and each is refused on one line with exit code 2.
TEST(Readers, PlayReadsItsRecordingBounded) {
  const OddEntry entries[] = {
      kOddEntries[0],
      kOddEntries[1],
      kOddEntries[3],
      {"a file of 3 GiB",
       [](const std::string& p) {
         std::ofstream(p) << Recording(std::nullopt, "");
         fs::resize_file(p, uint64_t(3) << 30);
       },
       ""},
  };
  for (const OddEntry& e : entries) {
    GameDir dir;
    const std::string scratch = fs::path(dir.path()).parent_path().string();
    e.make(scratch + "/game.rec");
    const ShellResult r =
        RunShell("exec timeout 20 " + std::string(KUDLEN_REPLAY) + " --dir " +
                     ShellQuoted(dir.path()) + " --play " + ShellQuoted(scratch + "/game.rec"),
                 scratch);
    EXPECT_EQ(r.exit_code, 2) << e.what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << e.what << ": " << r.err;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR"})) << e.what;
  }
}

// --play gives the folder the save the recorded game started from: an empty folder gets it (and
// the data files), one that holds the same save plays on it, one that holds another is refused
// unless --replace-save says to replace it.
TEST(Readers, PlaySetsTheFolderUpWithTheRecordedSave) {
  const std::vector<uint8_t> recorded = SaveFileBytes(TestPet(50, 60, 20, 4)),
                             other = SaveFileBytes(TestPet(9, 9, 9, 9));
  using Save = std::optional<std::vector<uint8_t>>;
  struct {
    const char* what;
    Save in_recording, in_folder;
    bool replace;
    int code;
    Save after;  // the folder's save after the run
  } cases[] = {
      {"an empty folder", recorded, std::nullopt, false, 0, {}},
      {"the same save", recorded, recorded, false, 0, {}},
      {"another save", recorded, other, false, 2, other},
      {"another save, replaced", recorded, other, true, 0, {}},
      {"a save where the game had none", std::nullopt, other, false, 2, other},
      {"a save where the game had none, replaced", std::nullopt, other, true, 0, {}},
  };
  // The game the recording holds, played from its save by hand: what every run that plays must
  // end with.
  for (const auto& c : cases) {
    GameDir reference;
    if (c.in_recording) reference.Write("kudlen.dat", *c.in_recording);
    const std::string keys = c.in_recording ? "x,enter,esc" : "x,space,esc";
    ASSERT_EQ(RunReplay(reference, {.keys = keys}).exit_code, 0) << c.what;

    GameDir dir(false);  // no data files: --play copies them in
    const std::string scratch = fs::path(dir.path()).parent_path().string();
    if (c.in_folder) dir.Write("Kudlen.dat", *c.in_folder);
    std::ofstream(scratch + "/game.rec")
        << Recording(c.in_recording, c.in_recording ? "key 0 x\nkey 10 enter\nkey 20000 esc\n"
                                                    : "key 0 x\nkey 10 space\nkey 20000 esc\n");
    const ShellResult r =
        RunShell(std::string(KUDLEN_REPLAY) + " --dir " + ShellQuoted(dir.path()) + " --play " +
                     ShellQuoted(scratch + "/game.rec") + (c.replace ? " --replace-save" : ""),
                 scratch);
    EXPECT_EQ(r.exit_code, c.code) << c.what << ": " << r.err;
    const std::string save = dir.Exists("Kudlen.dat") ? "Kudlen.dat" : "kudlen.dat";
    if (c.code == 0) {
      EXPECT_EQ(dir.Read(save), reference.Read("kudlen.dat")) << c.what;
      EXPECT_EQ(dir.Read(kDriverFileName), reference.Read(kDriverFileName)) << c.what;
    } else {
      EXPECT_NE(r.err.find("--replace-save"), std::string::npos) << c.what << ": " << r.err;
      EXPECT_EQ(dir.Read(save), *c.after) << c.what;
      EXPECT_EQ(dir.List(), std::vector<std::string>{"Kudlen.dat"}) << c.what;
    }
  }
}

// A recording cut by a kill or a full disk plays up to its last whole line, and --play says so.
TEST(Readers, ACutRecordingPlaysUpToItsLastWholeLine) {
  GameDir dir;
  const std::string scratch = fs::path(dir.path()).parent_path().string();
  std::ofstream(scratch + "/game.rec")
      << Recording(std::nullopt, "key 0 x\nkey 10 space\nkey 20000 e", false);
  const ShellResult r = RunShell(std::string(KUDLEN_REPLAY) + " --dir " + ShellQuoted(dir.path()) +
                                     " --play " + ShellQuoted(scratch + "/game.rec"),
                                 scratch);
  EXPECT_EQ(r.exit_code, 3) << "the keys ran out: " << r.err;
  EXPECT_NE(r.err.find("was cut short"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2 key(s)"), std::string::npos) << r.err;
}

// The clock is taken in exactly one form, with the documented ranges.
TEST(Readers, TheClockIsTakenOnlyInItsForm) {
  for (const char* good : {"2026-03-05 08:15:00", "1000-01-01 00:00:00", "9999-12-31 23:59:59",
                           "2024-02-29 12:00:00"}) {
    EXPECT_TRUE(headless::ParseClock(good)) << good;
  }
  for (const char* bad : {" 2026-03-05 08:15:00",
                          "2026-03-05  08:15:00",
                          "2026-03-05 08:15:00 ",
                          "+2026-03-05 08:15:00",
                          "2026-3-05 08:15:00",
                          "2026-03-5 08:15:00",
                          "2026-03-05 8:15:00",
                          "2026-03-05T08:15:00",
                          "2026/03/05 08:15:00",
                          "2026-03-05 08:15",
                          "2026-03-05",
                          "-026-03-05 08:15:00",
                          "0999-12-31 23:59:59",
                          "10000-01-01 00:00:00",
                          "2026-00-05 08:15:00",
                          "2026-13-05 08:15:00",
                          "2026-03-00 08:15:00",
                          "2026-02-29 08:15:00",
                          "2026-04-31 08:15:00",
                          "2026-03-05 24:00:00",
                          "2026-03-05 08:60:00",
                          "2026-03-05 08:15:60",
                          "2026-03-05 08:15:0x",
                          "",
                          "now"}) {
    EXPECT_FALSE(headless::ParseClock(bad)) << "\"" << bad << "\"";
  }
}

}  // namespace
}  // namespace kudlen::testing
