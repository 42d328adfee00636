// The save file: its bytes, its two names, its failures and their stop reports.
#include "pet/save_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/program_end.h"
#include "files/word_files.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

// A living pet saved on the replay's date, so that loading it changes only the reckoning date.
PetRecord Pet(int16_t marker = 77) {
  PetRecord pet = TestPet(50, 60, 20, 4);
  pet.LogCount(CareAction::kFeed) = marker;  // survives load and save unchanged
  return pet;
}
const std::string kClock = "2026-03-05 10:00:00";

TEST(SaveFile, FirstStartWritesThePlaceholder) {
  GameDir dir;
  ReplayResult r = RunReplay(dir, {.clock = "1999-03-05 10:00:00", .keys = "x"});
  EXPECT_EQ(r.exit_code, 3);
  std::vector<uint8_t> expected(56, 0);
  expected.insert(expected.end(), {0xCF, 0x07, 0x03, 0x00, 0x05, 0x00});
  EXPECT_EQ(dir.Read("kudlen.dat"), expected);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR", "kudlen.dat"}));
}

TEST(SaveFile, SlotsAreSignedLowByteFirst) {
  GameDir dir;
  PetRecord pet = Pet(-2);
  pet.Age() = 300;  // 2C 01
  dir.Write("kudlen.dat", SaveFileBytes(pet));
  ASSERT_EQ(RunReplay(dir, {.clock = kClock, .keys = "x,esc"}).exit_code, 0);
  std::vector<uint8_t> bytes = dir.Read("kudlen.dat");
  ASSERT_EQ(bytes.size(), 62u);
  EXPECT_EQ(bytes[6], 0xFE);
  EXPECT_EQ(bytes[7], 0xFF);
  EXPECT_EQ(bytes[54], 0x2C);
  EXPECT_EQ(bytes[55], 0x01);
}

TEST(SaveFile, ALongerFileLoadsItsFirst62BytesAndIsSavedAt62) {
  GameDir dir;
  std::vector<uint8_t> bytes = SaveFileBytes(Pet());
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  dir.Write("kudlen.dat", bytes);
  ASSERT_EQ(RunReplay(dir, {.clock = kClock, .keys = "x,esc"}).exit_code, 0);
  EXPECT_EQ(dir.Read("kudlen.dat"), SaveFileBytes(Pet()));
}

// A save named in other letter case (copied from another machine) is the same file: it is
// loaded, saved under its own name, and no second file appears.
TEST(SaveFile, NamesIgnoreLetterCase) {
  for (const char* name : {"KUDLEN.DAT", "Kudlen.dat", "kUdLeN.DaT"}) {
    GameDir dir;
    dir.Write(name, SaveFileBytes(Pet(5)));
    ASSERT_EQ(RunReplay(dir, {.clock = kClock, .keys = "x,esc"}).exit_code, 0) << name;
    std::vector<std::string> expected = {"EGAVGA.BGI", "LITT.CHR", name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected);
    EXPECT_EQ(SavedRecord(dir.Read(name)).LogCount(CareAction::kFeed), 5) << name;
  }
}

struct StopCase {
  const char* what;
  std::function<void(GameDir&, ReplayOptions&)> arrange;
  int number;
  const char* report;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, EndTheProgramWithTheReportAndTheNumber) {
  GameDir dir;
  ReplayOptions o{.clock = kClock, .keys = "x,esc"};
  GetParam().arrange(dir, o);
  ReplayResult r = RunReplay(dir, o);
  EXPECT_EQ(r.exit_code, GetParam().number) << GetParam().what;
  EXPECT_EQ(r.out, std::string(GetParam().report) + "\n") << GetParam().what;
}

// The short and the empty save, which stop with 100, are rows of the whole-games table
// (tests/whole_games.txt), played by every front end.
INSTANTIATE_TEST_SUITE_P(
    SaveFile, Stops,
    ::testing::Values(
        // The load opens with read and write access, so a read-only save cannot be
        // loaded; a file without its owner's write bit is read-only for root too.
        StopCase{"a read-only file",
                 [](GameDir& d, ReplayOptions&) {
                   d.Write("kudlen.dat", SaveFileBytes(Pet()));
                   chmod(d.File("kudlen.dat").c_str(), 0444);
                 },
                 5, "Runtime error 005 at 0001:0010."},
        // Found along PATH, but the load opens the file in the current directory.
        StopCase{"a file found only on PATH",
                 [](GameDir& d, ReplayOptions& o) {
                   std::string other = d.path() + "/../elsewhere";
                   std::filesystem::create_directory(other);
                   std::ofstream(other + "/KUDLEN.DAT", std::ios::binary) << std::string(62, '\0');
                   o.env = {"PATH=/nonexistent:" + other};
                 },
                 2, "Runtime error 002 at 0001:0010."}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SaveFile, SearchTriesTheCurrentDirectoryThenEachOnTheList) {
  GameDir dir;
  const std::string a = dir.path() + "/a", b = dir.path() + "/b";
  std::filesystem::create_directories(a + "/Kudlen.dat");  // a directory does not count
  std::filesystem::create_directory(b);
  std::ofstream(b + "/kudlen.DAT") << "x";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(SearchFile("Kudlen.dat", std::nullopt), "");
  EXPECT_EQ(SearchFile("Kudlen.dat", "a:b"), "b/kudlen.DAT");
  EXPECT_EQ(SearchFile("Kudlen.dat", a + ":" + b + "/"), b + "/kudlen.DAT");
  EXPECT_EQ(SearchFile("Kudlen.dat", "a"), "");
  std::ofstream("KUDLEN.dat") << "x";
  EXPECT_EQ(SearchFile("Kudlen.dat", "a:b"), "KUDLEN.dat");
  std::filesystem::current_path(before);
}

// A save that fails half way (the disk fills up) stops with 101 and leaves the earlier save whole,
// with no half-written file beside it.
TEST(SaveFile, AFailedSaveKeepsTheEarlierFileWhole) {
  GameDir dir;
  const std::vector<uint8_t> before = SaveFileBytes(Pet(11));
  dir.Write("kudlen.dat", before);
  auto save_on_a_full_disk = [&] {
    if (chdir(dir.path().c_str()) != 0) _exit(90);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {31, 31};  // the new content stops growing after 31 of its 62 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
    PetRecord record;
    record.LogCount(CareAction::kFeed) = 22;
    try {
      SavePetRecord(record);
    } catch (const ProgramEnd& end) {
      _exit(end.exit_code);
    }
    _exit(91);
  };
  EXPECT_EXIT(save_on_a_full_disk(), ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(dir.Read("kudlen.dat"), before);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"EGAVGA.BGI", "LITT.CHR", "kudlen.dat"}));
}

TEST(SaveFile, StopReportsNameTheOperation) {
  EXPECT_EQ(StopReport(2, FileOp::kOpen), "Runtime error 002 at 0001:0010.");
  EXPECT_EQ(StopReport(101, FileOp::kWrite), "Runtime error 101 at 0001:0040.");
  EXPECT_EQ(StopReport(150, FileOp::kCreate), "Runtime error 150 at 0001:0020.");
  EXPECT_EQ(ErrorNumber(ENOENT), 2);
  EXPECT_EQ(ErrorNumber(EACCES), 5);
  EXPECT_EQ(ErrorNumber(ENOSPC), 101);
  EXPECT_EQ(ErrorNumber(EROFS), 150);
  EXPECT_NE(ErrorNumber(EINVAL), 3);
}

}  // namespace
}  // namespace kudlen::testing
