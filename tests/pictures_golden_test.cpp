// Every picture the game shows, held against the pictures it showed when they were last looked
// at: whole runs of the game (the title, the greeting of a new pet, the menu at each selection,
// the help page, every care animation, a new life, the ending screens, with and without the
// stroked font), a fingerprint of the screen at every pause and key wait where it changed. The
// fingerprints live in tests/golden/pictures.txt. A missing file is written and the test fails
// until it is looked at and committed; a changed picture is written beside the build as PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/game.h"
#include "files/png_file.h"
#include "platform/headless/headless_services.h"
#include "replay.h"

namespace kudlen {
namespace {

using testing::GameDir;
using testing::SaveFileBytes;

const std::string kGoldenFile = std::string(KUDLEN_SOURCE_DIR) + "/tests/golden/pictures.txt";

uint64_t Fingerprint(const Screen::Pixels& pixels) {
  uint64_t h = 0xcbf29ce484222325u;  // FNV-1a
  for (uint8_t p : pixels) h = (h ^ p) * 0x100000001b3u;
  return h;
}

// The screen, looked at whenever the player could: in every pause and at every key wait.
class Watcher {
 public:
  explicit Watcher(const Screen& screen) : screen_(screen) {}
  void Look() {
    if (screen_.generation() == seen_) return;
    seen_ = screen_.generation();
    const uint64_t f = Fingerprint(screen_.pixels());
    if (pictures.empty() || pictures.back().first != f) pictures.push_back({f, screen_.pixels()});
  }
  std::vector<std::pair<uint64_t, Screen::Pixels>> pictures;

 private:
  const Screen& screen_;
  uint64_t seen_ = ~uint64_t(0);
};

std::optional<PetRecord> Pet(int love, int health, int weight, int year = 2026) {
  return testing::TestPet(love, health, weight, /*age=*/3, {year, 3, 5});
}

struct GameRun {
  const char* name;
  std::optional<PetRecord> pet;  // none: no save file, a new pet
  const char* keys;
  bool stroked_font = true;
  const char* clock = "2026-03-05 10:00:00";
};

const GameRun kRuns[] = {
    {"new pet, every selection, help, a new life, leaving",
     {},
     "x,right,right,right,right,right,right,left,left,left,left,left,left,f1,x,n,x,esc"},
    {"feed", Pet(50, 80, 5), "x,enter,esc"},
    {"cure", Pet(50, 80, 5), "x,right,enter,esc"},
    {"play", Pet(50, 80, 5), "x,right,right,enter,esc"},
    {"sleep", Pet(50, 80, 5), "x,right,right,right,enter,esc"},
    {"clean", Pet(50, 80, 5), "x,right,right,right,right,enter,esc"},
    {"wash", Pet(50, 80, 5), "x,right,right,right,right,right,enter,esc"},
    {"numbers of every width", Pet(-5, 100, 12345), "x,esc"},
    {"death by illness", Pet(50, 0, 5), "x,y"},
    {"death by hunger", Pet(50, 80, 0), "x,y"},
    {"death by a new year", Pet(50, 80, 5, 2025), "x,y"},
    {"no stroked font: menu and help", Pet(50, 80, 5), "x,right,f1,x,esc", false},
    {"no stroked font: death", Pet(50, 0, 5), "x,y", false},
};

std::vector<std::pair<uint64_t, Screen::Pixels>> Play(const GameRun& run) {
  GameDir dir;
  if (!run.stroked_font) dir.Remove("LITT.CHR");
  if (run.pet) dir.Write("kudlen.dat", SaveFileBytes(*run.pet));
  auto keys = ParseKeyList(run.keys);
  EXPECT_TRUE(keys) << keys.reason();
  char cwd[4096];
  EXPECT_TRUE(getcwd(cwd, sizeof cwd));
  EXPECT_EQ(chdir(dir.path().c_str()), 0);
  Screen screen;
  headless::HeadlessServices io(std::move(*keys), *headless::ParseClock(run.clock));
  Watcher watcher(screen);
  io.OnWait([&](int) { watcher.Look(); });
  RunGame(screen, io);
  watcher.Look();
  EXPECT_EQ(chdir(cwd), 0);
  return std::move(watcher.pictures);
}

std::string Key(const std::string& run, size_t i) { return run + " #" + std::to_string(i); }

TEST(Pictures, EveryPictureOfTheGameIsAsLastLookedAt) {
  std::map<std::string, std::string> golden;
  std::ifstream in(kGoldenFile);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.rfind('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    golden[line.substr(0, tab)] = line.substr(tab + 1);
  }
  const bool have_golden = !golden.empty();
  std::ostringstream fresh;
  fresh << "# Fingerprints (FNV-1a of the 640 x 480 palette indices) of every picture the game\n"
           "# shows, in order, per run of tests/pictures_golden_test.cpp.\n";
  for (const GameRun& run : kRuns) {
    const auto pictures = Play(run);
    size_t changed = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)pictures[i].first);
      fresh << Key(run.name, i) << '\t' << hex << '\n';
      if (!have_golden) continue;
      auto it = golden.find(Key(run.name, i));
      if (it != golden.end() && it->second == hex) continue;
      if (changed++ < 3) {
        const std::string png = std::string(KUDLEN_BUILD_DIR) + "/picture-actual-" +
                                std::to_string(&run - kRuns) + "-" + std::to_string(i) + ".png";
        (void)WritePng(png, OutputRule(), pictures[i].second, kEgaPalette);
        ADD_FAILURE() << run.name << ": picture " << i << " differs, see " << png;
      }
    }
    if (have_golden) {
      EXPECT_EQ(changed, 0u) << run.name;
      EXPECT_EQ(golden.count(Key(run.name, pictures.size())), 0u)
          << run.name << ": fewer pictures than before (" << pictures.size() << ")";
    }
  }
  if (!have_golden) {
    std::ofstream(kGoldenFile) << fresh.str();
    FAIL() << "wrote " << kGoldenFile << ": look at it and commit it";
  }
}

}  // namespace
}  // namespace kudlen
