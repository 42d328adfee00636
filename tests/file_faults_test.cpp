// Faults in every file call of a load, a save, a new pet, an N and a death: each call that the
// game makes fails in turn with an error, or the game is killed just before it. After each, the
// save on disk is the old file whole, the new file whole, or gone where the game removes it; a
// failure stops with its number and code place; and the next start plays on. Then real kills,
// by SIGKILL at random moments of repeated saves.
#include "files/file_faults.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "base/program_end.h"
#include "files/word_files.h"
#include "pet/save_file.h"
#include "pet_files.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

const std::string kClock = "2026-03-05 10:00:00";

// A living pet, marked by its feed count, last reckoned on the given day of 2026.
PetRecord Pet(int feed_count, int reckon_month = 3, int reckon_day = 5) {
  PetRecord pet = TestPet(50, 60, 20, 4, {2026, reckon_month, reckon_day, 0});
  pet.LogCount(CareAction::kFeed) = int16_t(feed_count);
  return pet;
}

struct Scenario {
  const char* what;
  std::optional<PetRecord> save;  // the save before the run, if any
  const char* keys;
};
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.what; }

// The error each kind of call fails with, and the stop number the player then sees.
struct Injected {
  SysCall call;
  int error;
  int number;
};
constexpr Injected kInjected[] = {
    {SysCall::kOpen, EACCES, 5}, {SysCall::kRead, EIO, 162},     {SysCall::kWrite, ENOSPC, 101},
    {SysCall::kFsync, EIO, 162}, {SysCall::kRename, EROFS, 150}, {SysCall::kUnlink, EACCES, 5},
};

struct Point {
  SysCall call;
  int nth;
  std::string name;  // the file's name
};

std::vector<Point> ReadTrace(const std::string& path) {
  std::vector<Point> points;
  std::map<std::string, int> counts;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string call, name;
    words >> call >> name;
    for (const Injected& i : kInjected) {
      if (call == SysCallName(i.call)) points.push_back({i.call, ++counts[call], name});
    }
  }
  return points;
}

bool IsTemporary(const std::string& name) { return name.starts_with(".kudlen.dat.new-"); }

// What a failure at `p` shows: the code place of its stop, or none when the game goes on
// without that call (dropping a temporary file, making the folder's new entry lasting).
std::optional<std::string> PlaceOf(const Point& p) {
  switch (p.call) {
    case SysCall::kOpen:
      return IsTemporary(p.name) ? "0020" : "0010";
    case SysCall::kRead:
      return "0030";
    case SysCall::kWrite:
      return "0040";
    case SysCall::kFsync:
      return IsTemporary(p.name) ? std::optional<std::string>("0050") : std::nullopt;
    case SysCall::kRename:
      return "0050";
    case SysCall::kUnlink:
      return IsTemporary(p.name) ? std::optional<std::string>() : "0060";
  }
  return std::nullopt;
}

// The save on disk: its bytes, or nullopt when there is none.
using Disk = std::optional<std::vector<uint8_t>>;
Disk SaveOnDisk(const GameDir& dir) {
  if (!dir.Exists("kudlen.dat")) return std::nullopt;
  return dir.Read("kudlen.dat");
}

std::string Show(const Disk& d) { return d ? std::to_string(d->size()) + " bytes" : "no save"; }

class FileFaults : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    if (GetParam().save) old_ = SaveFileBytes(*GetParam().save);
    Arrange(clean_dir_);
    const std::string trace = clean_dir_.path() + "/../trace.txt";
    ReplayResult r = RunReplay(
        clean_dir_,
        {.clock = kClock, .keys = GetParam().keys, .extra_args = {"--fault-trace", trace}});
    clean_code_ = r.exit_code;
    final_ = SaveOnDisk(clean_dir_);
    points_ = ReadTrace(trace);
  }
  void Arrange(const GameDir& dir) const {
    if (old_) dir.Write("kudlen.dat", *old_);
  }
  // The next start, from whatever the fault left: it plays on and leaves no temporary file.
  void ExpectNextStartWorks(const GameDir& dir, const std::string& what) const {
    ReplayResult next = RunReplay(dir, {.clock = kClock, .keys = "x,esc"});
    EXPECT_EQ(next.exit_code, 0) << what << ": " << next.out;
    EXPECT_EQ(next.out, "") << what;
    for (const std::string& name : dir.List()) {
      EXPECT_FALSE(IsTemporary(name)) << what << ": " << name;
    }
    if (dir.Exists("kudlen.dat")) {
      EXPECT_EQ(dir.Read("kudlen.dat").size(), 62u) << what;
    }
  }

  Disk old_, final_;
  GameDir clean_dir_;
  int clean_code_ = -1;
  std::vector<Point> points_;
};

TEST_P(FileFaults, EveryCallFailedOrKilledLeavesAWholeSave) {
  ASSERT_FALSE(points_.empty());
  Disk before = old_;  // the save as it stands just before each call of the clean run
  int faults = 0, kills = 0;
  for (const Point& p : points_) {
    const Injected& inj = kInjected[size_t(p.call)];
    const std::string at =
        std::string(SysCallName(p.call)) + " #" + std::to_string(p.nth) + " (" + p.name + ")";
    const std::optional<std::string> place = PlaceOf(p);
    {
      GameDir dir;
      Arrange(dir);
      ReplayResult r = RunReplay(
          dir,
          {.clock = kClock,
           .keys = GetParam().keys,
           .extra_args = {"--fault", std::string(SysCallName(p.call)) + ":" +
                                         std::to_string(p.nth) + ":" + std::to_string(inj.error)}});
      ++faults;
      if (place) {
        char report[64];
        std::snprintf(report, sizeof report, "Runtime error %03d at 0001:%s.\n", inj.number,
                      place->c_str());
        EXPECT_EQ(r.exit_code, inj.number) << "failed " << at;
        EXPECT_EQ(r.out, report) << "failed " << at;
        EXPECT_EQ(SaveOnDisk(dir), before) << "failed " << at << ": " << Show(SaveOnDisk(dir));
      } else {
        EXPECT_EQ(r.exit_code, clean_code_) << "failed " << at;
        EXPECT_EQ(SaveOnDisk(dir), final_) << "failed " << at;
      }
      ExpectNextStartWorks(dir, "after a failed " + at);
    }
    {
      GameDir dir;
      Arrange(dir);
      ReplayResult r =
          RunReplay(dir, {.clock = kClock,
                          .keys = GetParam().keys,
                          .extra_args = {"--fault", std::string(SysCallName(p.call)) + ":" +
                                                        std::to_string(p.nth) + ":exit"}});
      ++kills;
      EXPECT_EQ(r.exit_code, kKilledExit) << "killed at " << at;
      EXPECT_EQ(SaveOnDisk(dir), before) << "killed at " << at << ": " << Show(SaveOnDisk(dir));
      ExpectNextStartWorks(dir, "after a kill at " + at);
    }
    // The call done, the save moves on as the clean run moved it.
    if (p.call == SysCall::kRename) before = final_;
    if (p.call == SysCall::kUnlink && !IsTemporary(p.name)) before = std::nullopt;
  }
  EXPECT_EQ(before, final_);
  RecordProperty("faults", faults);
  RecordProperty("kills", kills);
  std::printf("%s: %zu calls, %d faults, %d kills\n", GetParam().what, points_.size(), faults,
              kills);
}

// A pet saved ten days before the clock starves at the start; 62 zero bytes in its place would
// be ill. The death's removal, then the ending screen's key.
INSTANTIATE_TEST_SUITE_P(SaveFile, FileFaults,
                         ::testing::Values(Scenario{"load", Pet(1), "x"},
                                           Scenario{"save", Pet(2), "x,esc"},
                                           Scenario{"new_pet", std::nullopt, "x"},
                                           Scenario{"N", Pet(3), "x,n"},
                                           Scenario{"death", Pet(4, 2, 20), "x,x"}),
                         [](const auto& info) { return std::string(info.param.what); });

// Real kills: a process saving two pets in turn, over and over, is killed by SIGKILL at random
// moments. The save is always one of the two, whole, and the next start sweeps what the killed
// write left.
TEST(SaveFile, SigkillDuringRepeatedSavesLeavesOneWholePet) {
  GameDir dir;
  const PetRecord a = Pet(1), b = Pet(2);
  dir.Write("kudlen.dat", SaveFileBytes(a));
  std::mt19937 random(20261220);
  constexpr int kKills = 150;
  int left_over = 0;
  for (int i = 0; i < kKills; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(90);
      try {
        for (bool first = true;; first = !first) SavePetRecord(first ? b : a);
      } catch (const ProgramEnd& end) {
        _exit(end.exit_code);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;
    const std::vector<uint8_t> bytes = dir.Read("kudlen.dat");
    ASSERT_TRUE(bytes == SaveFileBytes(a) || bytes == SaveFileBytes(b))
        << "kill " << i << ": " << bytes.size() << " bytes";
    for (const std::string& name : dir.List()) left_over += IsTemporary(name);
  }
  ReplayResult next = RunReplay(dir, {.clock = kClock, .keys = "x,esc"});
  EXPECT_EQ(next.exit_code, 0) << next.out;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR", "kudlen.dat"}));
  std::printf("%d kills, %d of them left a temporary file behind for the next save to sweep\n",
              kKills, left_over);
}

}  // namespace
}  // namespace kudlen::testing
