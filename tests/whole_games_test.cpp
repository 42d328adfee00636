// The table of whole games (tests/whole_games.txt), played through kudlen-replay: each row must end
// on its picture, its speaker log, its save, its diary, its standard output and its exit code, as
// kept under tests/golden/games/.
// The page, the window and the terminal play the same table (tests/web/web_test.mjs,
// tests/window_test.sh, tests/terminal_test.sh), read by the same parser. Played again in this
// process, every row's presents of only the rows the screen marks as drawn on must show what
// presents of the whole screen show, pixel for pixel, at every wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/game.h"
#include "platform/headless/headless_services.h"
#include "platform/picture_fit.h"
#include "platform/window/picture_scaler.h"
#include "png_reader.h"
#include "replay.h"
#include "screen/ega_palette.h"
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

// One display's picture kept as a window keeps it: drawn whole once, then at every present only
// over what the band gives; held against the same picture drawn whole from the screen.
class BandedDisplay {
 public:
  // `factor` 1 to 3, sharp; 0: smoothed to `width` (a size of no whole factor).
  BandedDisplay(int factor, int width) {
    fit_ = factor ? PictureFit{factor, Screen::kWidth * factor, Screen::kHeight * factor}
                  : FitPicture(width, width * 3 / 4);
    if (fit_.smoothed()) smooth_.Prepare(fit_, palette_, {0xff0000, 0xff00, 0xff, 4});
    for (int i = 0; i < 16; ++i)
      colours_[i] = uint32_t(palette_[i].r) << 16 | uint32_t(palette_[i].g) << 8 | palette_[i].b;
    banded_.resize(size_t(fit_.width) * fit_.height);
    whole_.resize(banded_.size());
  }
  // The picture `rect` of `picture` changed (the whole of it at first).
  void Present(const uint8_t* picture, window::PictureRect rect) { Draw(picture, rect, &banded_); }
  // Whether the banded picture is the picture drawn whole.
  bool SameAsWhole(const uint8_t* picture) {
    Draw(picture, {0, 0, Screen::kWidth, Screen::kHeight}, &whole_);
    return banded_ == whole_;
  }
  int width() const { return fit_.width; }

 private:
  void Draw(const uint8_t* picture, window::PictureRect rect, std::vector<uint32_t>* to) const {
    auto* target = reinterpret_cast<uint8_t*>(to->data());
    const int pitch = fit_.width * 4;
    if (fit_.smoothed()) {
      smooth_.Draw(picture, smooth_.Reach(rect), target, pitch);
    } else {
      window::ScalePicture(picture, colours_.data(), rect, fit_.factor, target, pitch, 4);
    }
  }
  const std::array<Rgb, 16> palette_ = kEgaPalette;
  PictureFit fit_;
  window::SmoothScaler smooth_;
  std::array<uint32_t, 16> colours_{};
  std::vector<uint32_t> banded_, whole_;
};

TEST(WholeGames, PresentsOfTheDrawnBandShowWhatPresentsOfTheWholeScreenShow) {
  const std::vector<testing::WholeGame> rows = ReadTable();
  ASSERT_GT(rows.size(), 10u);
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  int presents = 0;
  for (size_t n = 0; n < rows.size(); ++n) {
    const testing::WholeGame& row = rows[n];
    SCOPED_TRACE(row.name);
    GameDir dir;
    if (auto save = StartingSave(row.save)) dir.Write("kudlen.dat", *save);
    auto keys = ParseKeyList(row.keys);
    ASSERT_TRUE(keys) << keys.reason();
    auto clock = headless::ParseClock(row.clock);
    ASSERT_TRUE(clock) << row.clock;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    Screen screen;
    headless::HeadlessServices io(std::move(*keys), *clock);
    // The picture as presented last, and kept up to date by bands only; the displays take turns
    // by row: 1x, 2x, 3x and smoothed to 1000 pixels wide (a factor of about 1.56).
    Screen::Pixels before{}, banded{};
    BandedDisplay display(int(n % 4 == 3 ? 0 : n % 4 + 1), 1000);
    display.Present(banded.data(), {0, 0, Screen::kWidth, Screen::kHeight});
    uint64_t seen = ~uint64_t(0);
    int wrong = 0;
    auto present = [&] {
      if (screen.generation() == seen) return;
      const Screen::Rows band = screen.ChangedSince(seen);
      seen = screen.generation();
      ++presents;
      const Screen::Pixels& now = screen.pixels();
      // Every pixel that changed lies in the band.
      for (int y = 0; y < Screen::kHeight && wrong < 3; ++y) {
        if (y >= band.y0 && y < band.y1) continue;
        if (std::memcmp(&before[size_t(y) * Screen::kWidth], &now[size_t(y) * Screen::kWidth],
                        Screen::kWidth) != 0) {
          ADD_FAILURE() << "row " << y << " changed outside the band " << band.y0 << " to "
                        << band.y1 << " at present " << presents;
          ++wrong;
        }
      }
      before = now;
      // What the window presents: the changed part within the band, drawn into the display.
      const window::PictureRect rect =
          window::ChangedPart(banded.data(), now.data(), band.y0, band.y1);
      for (int y = rect.y0; y < rect.y1; ++y)
        std::memcpy(&banded[size_t(y) * Screen::kWidth + rect.x0],
                    &now[size_t(y) * Screen::kWidth + rect.x0], size_t(rect.x1 - rect.x0));
      display.Present(banded.data(), rect);
      if (wrong < 3 && (banded != now || !display.SameAsWhole(now.data()))) {
        ADD_FAILURE() << "present " << presents << " by band differs from the whole screen ("
                      << display.width() << " pixels wide)";
        ++wrong;
      }
    };
    io.OnWait([&](int) { present(); });
    RunGame(screen, io, "kudlen-replay");
    present();
    ASSERT_EQ(chdir(cwd), 0);
  }
  EXPECT_GT(presents, 100);
}

}  // namespace
}  // namespace kudlen
