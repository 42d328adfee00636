// The table of whole games (tests/whole_games.txt), played through kudlen-replay: each row must end
// on its picture, its speaker log, its save, its diary, its standard output and its exit code, as
// kept under tests/golden/games/.
// The page, the window and the terminal play the same table (tests/web/web_test.mjs,
// tests/window_test.sh, tests/terminal_test.sh), read by the same parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "png_reader.h"
#include "replay.h"
#include "tools/whole_games_table.h"

namespace kudlen {
namespace {

namespace fs = std::filesystem;
using testing::GameDir;
using testing::ReplayResult;

const std::string kSource = KUDLEN_SOURCE_DIR;
const std::string kTable = kSource + "/tests/whole_games.txt";
const std::string kGolden = kSource + "/tests/golden/games/";

std::vector<testing::WholeGame> ReadTable() {
  const auto rows = testing::ReadWholeGames(kTable);
  EXPECT_TRUE(rows) << rows.reason();
  return rows ? *rows : std::vector<testing::WholeGame>{};
}

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The save a row starts from: none, or the save another row ends with, whole or its first bytes.
std::optional<std::vector<uint8_t>> StartingSave(const std::string& column) {
  if (column == "-") return std::nullopt;
  EXPECT_TRUE(column.starts_with("=")) << "a starting save: " << column;
  const size_t slash = column.find('/');
  std::optional<std::vector<uint8_t>> bytes =
      ReadBytes(kGolden + column.substr(1, slash - 1) + ".dat");
  if (slash != std::string::npos) {
    if (!bytes) bytes.emplace();
    bytes->resize(std::stoul(column.substr(slash + 1)), 0);
  }
  return bytes;
}

std::string LogText(const std::vector<SpeakerSwitch>& log) {
  std::string text;
  for (const SpeakerSwitch& s : log) text += FormatSpeakerSwitch(s) + "\n";
  return text;
}

TEST(WholeGames, EveryRowEndsOnItsPictureToneLogSaveAndDiary) {
  const std::vector<testing::WholeGame> rows = ReadTable();
  ASSERT_GT(rows.size(), 10u);
  std::map<std::string, int> seen;
  for (const testing::WholeGame& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(seen[row.name]++, 0) << "two rows named " << row.name;
    EXPECT_TRUE(row.page == "yes" || row.page.find(' ') == std::string::npos);
    GameDir dir;
    if (auto save = StartingSave(row.save)) dir.Write("kudlen.dat", *save);
    // The diary into the scratch beside the game folder, started empty as a first game's is.
    const std::string scratch = fs::path(dir.path()).parent_path().string();
    const std::string diary = scratch + "/diary.csv";
    const ReplayResult r =
        RunReplay(dir, {.clock = row.clock, .keys = row.keys, .extra_args = {"--diary", diary}});
    EXPECT_EQ(r.exit_code, row.exit_code) << r.out << r.err;

    const std::string base = kGolden + row.name;
    const std::string shot = scratch + "/screen.png";
    const std::string log = LogText(r.tones);
    const std::optional<std::vector<uint8_t>> saved =
        dir.Exists("kudlen.dat") ? std::optional(dir.Read("kudlen.dat")) : std::nullopt;
    if (!fs::exists(base + ".out")) {
      // A new row, or a new kind of result: written for a look, and the test fails until it is in.
      std::ofstream(base + ".out", std::ios::binary) << r.out;
      ADD_FAILURE() << "new: " << base << ".out written; look at it and commit it";
    }
    EXPECT_EQ(r.out, ReadText(base + ".out")) << "standard output";
    // The diary: its header and the game's one line, exact, as the row's clock is fixed (no such
    // golden file: the game wrote no diary). A new one is written for a look, as above.
    const std::optional<std::vector<uint8_t>> kept = ReadBytes(diary);
    if (kept && !fs::exists(base + ".csv")) {
      std::ofstream(base + ".csv", std::ios::binary)
          .write(reinterpret_cast<const char*>(kept->data()), std::streamsize(kept->size()));
      ADD_FAILURE() << "new: " << base << ".csv written; look at it and commit it";
    }
    EXPECT_EQ(kept, ReadBytes(base + ".csv")) << "the diary";
    if (!fs::exists(base + ".png")) {
      // A new row: its results are written for a look, and the test fails until they are in.
      fs::copy_file(shot, base + ".png");
      std::ofstream(base + ".tones", std::ios::binary) << log;
      if (saved)
        std::ofstream(base + ".dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(saved->data()), std::streamsize(saved->size()));
      ADD_FAILURE() << "new row: " << base << ".png, .tones and .dat written; look at them and "
                    << "commit them";
      continue;
    }
    const std::optional<Screen::Pixels> want = testing::ReadPng(base + ".png");
    ASSERT_TRUE(want);
    if (r.screen != *want) {
      fs::copy_file(shot, fs::path(KUDLEN_BUILD_DIR) / (row.name + "-actual.png"),
                    fs::copy_options::overwrite_existing);
      ADD_FAILURE() << "the last picture differs from " << base << ".png (the run's is " << row.name
                    << "-actual.png in the build folder)";
    }
    EXPECT_EQ(log, ReadText(base + ".tones")) << "the speaker log";
    EXPECT_EQ(saved, ReadBytes(base + ".dat")) << "the save file left";
  }
}

}  // namespace
}  // namespace kudlen
