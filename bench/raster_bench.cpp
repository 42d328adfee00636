// Benchmarks of the rasteriser and of headless runs. The drawing calls of every picture of the
// game are recorded from whole headless runs, then drawn by our screen, by cairo (an A8 image
// surface, no antialiasing) and by pixman, side by side; memset of the framebuffer is the limit.
// See docs/performance.md for the goals and the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/game_files.h"
#include "driver/game.h"
#include "driver/graphics.h"
#include "driver/screens.h"
#include "files/png_file.h"
#include "pet_files.h"
#include "platform/headless/headless_services.h"
#include "raster_peers.h"
#include "scene/figures.h"
#include "screen/ega_palette.h"
#include "screen/screen.h"

namespace {

namespace fs = std::filesystem;
using kudlen::DrawCall;
using kudlen::Screen;
using Calls = std::vector<DrawCall>;

// A folder holding the game's data files, on tmpfs where there is one.
// A folder for a run, with the game's data files: in memory where there is /dev/shm, else in
// `base` (the system's temporary folder when none is given).
std::string ScratchDir(const char* name, fs::path base = {}) {
  if (base.empty())
    base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string dir = (base / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(dir.data())) std::abort();
  for (const char* f : kudlen::kDataFiles)
    fs::copy_file(fs::path(KUDLEN_BUILD_DIR) / f, fs::path(dir) / f);
  return dir;
}

// ---- The pictures of the game, as drawing calls ----

// The call log, cut into pictures where the player could look: at every pause and key wait.
struct Cutter {
  Calls log;
  std::vector<Calls> pictures;
  void Cut() {
    if (!log.empty()) pictures.push_back(std::move(log));
    log.clear();
  }
};

struct Run {
  const char* name;
  const char* keys;
  bool saved_pet;
};
// A pet reckoned on the day of the runs, healthy.
std::vector<uint8_t> SavedPet(int health) {
  return kudlen::testing::SaveFileBytes(kudlen::testing::TestPet(50, health, 5, 3));
}

const Run kRuns[] = {
    {"new pet, selections, help", "x,right,right,right,right,right,f1,x,esc", false},
    {"feed", "x,enter,esc", true},
    {"cure", "x,right,enter,esc", true},
    {"play", "x,right,right,enter,esc", true},
    {"sleep", "x,right,right,right,enter,esc", true},
    {"clean", "x,right,right,right,right,enter,esc", true},
    {"wash", "x,right,right,right,right,right,enter,esc", true},
    {"ending", "x,y", true},
};

std::vector<Calls> RecordRun(const Run& run, int health = 80) {
  const std::string dir = ScratchDir("kudlen-raster-bench");
  if (run.saved_pet) {
    const auto bytes = SavedPet(std::string(run.name) == "ending" ? 0 : health);
    std::FILE* f = std::fopen((dir + "/" + kudlen::kSaveFileName).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) std::abort();
  Screen screen;
  Cutter cutter;
  screen.SetCallLog(&cutter.log);
  kudlen::headless::HeadlessServices io(*kudlen::ParseKeyList(run.keys),
                                        1772704800 /* 2026-03-05 10:00 */);
  io.OnWait([&](int) { cutter.Cut(); });
  io.StreamToneLog(nullptr);
  kudlen::RunGame(screen, io);
  cutter.Cut();
  if (chdir(cwd) != 0) std::abort();
  fs::remove_all(dir);
  return std::move(cutter.pictures);
}

// Every picture of every run, with a name: "feed #12".
struct Picture {
  std::string name;
  Calls calls;
};
const std::vector<Picture>& AllPictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> all;
    for (const Run& run : kRuns) {
      int i = 0;
      for (Calls& c : RecordRun(run))
        all.push_back({std::string(run.name) + " #" + std::to_string(i++), std::move(c)});
    }
    return all;
  }();
  return pictures;
}

// The menu's picture: the garden at rest and the panel, as each menu pass after a life's start.
Calls MenuPicture() {
  Screen s;
  Calls calls;
  s.SetCallLog(&calls);
  kudlen::scene::Grass(s);
  kudlen::scene::Kennel(s);
  kudlen::scene::Flowers(s);
  kudlen::scene::DogAtHome(s);
  kudlen::PetRecord record{};
  record.Love() = 50, record.Health() = 80, record.Weight() = 5, record.Age() = 3;
  s.SetStrokeFont(kudlen::LoadFontFile(KUDLEN_BUILD_DIR));
  kudlen::DrawMainPanel(s, 1, record);
  return calls;
}

// ---- The three rasterisers ----

struct OurScreen {
  Screen screen;
  OurScreen() { screen.SetStrokeFont(kudlen::LoadFontFile(KUDLEN_BUILD_DIR)); }
  void Draw(const Calls& calls) {
    for (const DrawCall& c : calls) kudlen::bench::ReplayCall(screen, c);
  }
  const uint8_t* pixels() const { return screen.pixels().data(); }
};

template <typename Drawer>
void DrawCalls(benchmark::State& state, const Calls& calls) {
  static Drawer d;
  for (auto _ : state) {
    d.Draw(calls);
    benchmark::DoNotOptimize(d.pixels());
    benchmark::ClobberMemory();
  }
}

void BM_Memset(benchmark::State& state) {
  static Screen::Pixels pixels;
  uint8_t v = 0;
  for (auto _ : state) {
    std::memset(pixels.data(), ++v & 15, pixels.size());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_Memset);

// One call in the fill and colour the game draws it with.
DrawCall Call(DrawCall::Op op, std::array<int, 6> args, int fill = 10, int color = 15) {
  return {op, color, fill, kudlen::kBitmapFont, 1, args, {}, {}};
}
DrawCall Text(int x, int y, const char* text, int font, int size) {
  return {DrawCall::Op::kText, 15, 7, font, size, {x, y}, {}, text};
}
DrawCall Roof() {
  DrawCall c = Call(DrawCall::Op::kFillPoly, {}, 4, 0);
  c.points = {{40, 120}, {130, 70}, {220, 120}, {40, 120}};
  return c;
}

using Op = DrawCall::Op;
// The primitives at the sizes the game draws them.
const std::pair<const char*, Calls> kPrimitives[] = {
    {"Bar/whole screen", {Call(Op::kBar, {0, 0, 639, 479})}},
    {"Bar/grass 640x301", {Call(Op::kBar, {0, 300, 639, 0})}},
    {"Bar/panel 640x180", {Call(Op::kBar, {0, 300, 639, 479}, 7)}},
    {"Bar/kennel 141x141", {Call(Op::kBar, {60, 110, 200, 250}, 6)}},
    {"Bar/leg 16x51", {Call(Op::kBar, {430, 200, 415, 250}, 15)}},
    {"PieSlice/door r40", {Call(Op::kPieSlice, {130, 200, 360, 360, 40}, 0, 0)}},
    {"PieSlice/eye r5", {Call(Op::kPieSlice, {385, 140, 0, 360, 5}, 15, 0)}},
    {"PieSlice/speck r2 1..306", {Call(Op::kPieSlice, {335, 120, 1, 306, 2}, 15, 0)}},
    {"Sector/bowl 50x20 180..360", {Call(Op::kSector, {200, 260, 180, 360, 50, 20}, 15, 0)}},
    {"Circle/ring r30", {Call(Op::kCircle, {40, 375, 30})}},
    {"Arc/mouth r15 180..360", {Call(Op::kArc, {180, 385, 180, 360, 15})}},
    {"FillEllipse/paw 20x5", {Call(Op::kFillEllipse, {410, 250, 20, 5}, 15, 0)}},
    {"FillPoly/roof", {Roof()}},
    {"Line/stem", {Call(Op::kLine, {510, 250, 550, 290})}},
    {"Line/crossbar", {Call(Op::kLine, {230, 375, 270, 375})}},
    {"PutPixel/star", {Call(Op::kPutPixel, {237, 367, 15})}},
    {"OutTextXY/label 8x8", {Text(10, 430, "TO FEED", kudlen::kBitmapFont, 1)}},
    {"OutTextXY/status stroked size 6", {Text(20, 310, "HEALTH", kudlen::kStrokeFont, 6)}},
};

void RegisterAll() {
  for (const auto& [name, calls] : kPrimitives) {
    benchmark::RegisterBenchmark((std::string("BM_Ours/") + name).c_str(), DrawCalls<OurScreen>,
                                 calls);
    benchmark::RegisterBenchmark((std::string("BM_Cairo/") + name).c_str(),
                                 DrawCalls<kudlen::bench::CairoScreen>, calls);
    benchmark::RegisterBenchmark((std::string("BM_Pixman/") + name).c_str(),
                                 DrawCalls<kudlen::bench::PixmanScreen>, calls);
  }
  static const Calls menu = MenuPicture();
  benchmark::RegisterBenchmark("BM_Ours/Picture/menu", DrawCalls<OurScreen>, menu);
  benchmark::RegisterBenchmark("BM_Cairo/Picture/menu", DrawCalls<kudlen::bench::CairoScreen>,
                               menu);
  benchmark::RegisterBenchmark("BM_Pixman/Picture/menu", DrawCalls<kudlen::bench::PixmanScreen>,
                               menu);
}

// Every picture of the game, each drawn by the three side by side: the worst ratio of our time
// to each peer's over all pictures (below 1: ours is faster on every picture).
double Seconds(auto&& draw, int reps) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) draw();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps);
  }
  return best;
}

void BM_EveryPicture(benchmark::State& state) {
  static OurScreen ours;
  static kudlen::bench::CairoScreen cairo;
  static kudlen::bench::PixmanScreen pixman;
  double worst_cairo = 0, worst_pixman = 0, total_ours = 0, total_cairo = 0, total_pixman = 0;
  std::string worst_cairo_name, worst_pixman_name;
  for (auto _ : state) {
    worst_cairo = worst_pixman = total_ours = total_cairo = total_pixman = 0;
    for (const Picture& p : AllPictures()) {
      const double o = Seconds([&] { ours.Draw(p.calls); }, 20);
      const double c = Seconds([&] { cairo.Draw(p.calls); }, 20);
      const double x = Seconds([&] { pixman.Draw(p.calls); }, 20);
      total_ours += o, total_cairo += c, total_pixman += x;
      if (o / c > worst_cairo) worst_cairo = o / c, worst_cairo_name = p.name;
      if (o / x > worst_pixman) worst_pixman = o / x, worst_pixman_name = p.name;
    }
  }
  state.counters["pictures"] = double(AllPictures().size());
  state.counters["worst_ours_per_cairo"] = worst_cairo;
  state.counters["worst_ours_per_pixman"] = worst_pixman;
  state.counters["all_ours_us"] = total_ours * 1e6;
  state.counters["all_cairo_us"] = total_cairo * 1e6;
  state.counters["all_pixman_us"] = total_pixman * 1e6;
  state.SetLabel("worst vs cairo: " + worst_cairo_name + ", vs pixman: " + worst_pixman_name);
}
BENCHMARK(BM_EveryPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Whole headless runs ----

// A screenshot of the menu's picture, written to tmpfs.
void BM_WritePng(benchmark::State& state) {
  OurScreen s;
  s.Draw(MenuPicture());
  const std::string dir = ScratchDir("kudlen-png");
  const std::string png = dir + "/shot.png";
  for (auto _ : state) {
    std::FILE* file = std::fopen(png.c_str(), "wb");
    if (!file || !kudlen::WritePng(file, s.screen.pixels(), kudlen::kEgaPalette))
      state.SkipWithError("write");
    if (file) std::fclose(file);
  }
  state.counters["bytes"] = double(fs::file_size(png));
  fs::remove_all(dir);
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMicrosecond);

// Runs `argv` with only `env`, its output thrown away, and waits; false unless it exits with 0.
// posix_spawn, not fork: this process holds all the pictures, and copying its page tables would
// be part of every figure.
// Started in the folder `cwd` when one is given; `exit_code` takes what the process ended with.
bool RunProcess(std::vector<const char*> argv, std::vector<char*> env, const char* cwd = nullptr,
                int* exit_code = nullptr) {
  argv.push_back(nullptr);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return WIFEXITED(status) && (exit_code || WEXITSTATUS(status) == 0);
}

std::string PathSetting(bool with_path) {
  return std::string("PATH=") + (with_path && std::getenv("PATH") ? std::getenv("PATH") : "");
}

// kudlen-replay from exec to exit: the title, the greeting of a new pet, the garden, a feed and
// Esc, in a folder on tmpfs; with or without a screenshot, with the PATH of this process or none
// (a new pet's save file is looked for in every PATH folder).
void BM_WholeGame(benchmark::State& state) {
  const bool screenshot = state.range(0), with_path = state.range(1);
  const std::string dir = ScratchDir("kudlen-whole-game");
  const std::string png = dir + "/shot.png";
  std::string path = PathSetting(with_path);
  std::vector<const char*> argv = {KUDLEN_REPLAY,         "--dir",  dir.c_str(),  "--clock",
                                   "2026-03-05 10:00:00", "--keys", "x,enter,esc"};
  if (screenshot) argv.insert(argv.end(), {"--screenshot", png.c_str()});
  for (auto _ : state) {
    fs::remove(fs::path(dir) / kudlen::kSaveFileName);
    if (!RunProcess(argv, {path.data()})) state.SkipWithError("kudlen-replay failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_WholeGame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"screenshot", "PATH"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The floor of the figure above: kudlen-replay started and ended at once (--version), the cost of
// a process on this machine.
void BM_ReplayStartOnly(benchmark::State& state) {
  std::string path = PathSetting(false);
  for (auto _ : state)
    if (!RunProcess({KUDLEN_REPLAY, "--version"}, {path.data()}))
      state.SkipWithError("kudlen-replay failed");
}
BENCHMARK(BM_ReplayStartOnly)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same game inside this process (RunGame on the headless services): the game's own part.
void BM_WholeGameInProcess(benchmark::State& state) {
  const bool with_path = state.range(0);
  const std::string dir = ScratchDir("kudlen-whole-game");
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) std::abort();
  if (!with_path) unsetenv("PATH");
  const auto keys = *kudlen::ParseKeyList("x,enter,esc");
  for (auto _ : state) {
    fs::remove(kudlen::kSaveFileName);
    Screen screen;
    kudlen::headless::HeadlessServices io(keys, 1772704800);
    io.StreamToneLog(nullptr);
    if (kudlen::RunGame(screen, io) != 0) state.SkipWithError("the game failed");
  }
  setenv("PATH", saved_path.c_str(), 1);
  if (chdir(cwd) != 0) std::abort();
  fs::remove_all(dir);
}
BENCHMARK(BM_WholeGameInProcess)->Arg(0)->Arg(1)->ArgName("PATH")->Unit(benchmark::kMicrosecond);

// ---- The goals, each a ratio to a floor or a peer measured in the same round ----

// The median of a round's figure and the range over the rounds.
struct Spread {
  double median, low, high;
};
Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

struct GoalRow {
  std::string figure, floor;
  Spread floor_us, ratio;
  double goal;
};

void PrintGoals(const std::vector<GoalRow>& rows, int rounds) {
  std::printf(
      "\nGoals: each figure over its floor or peer, both measured in the same round; the median\n"
      "of %d rounds [lowest - highest]; the floor's own time in the median round beside it.\n",
      rounds);
  std::printf("%-44s %-40s %12s %22s %6s\n", "figure", "floor or peer", "floor", "ratio", "goal");
  for (const GoalRow& r : rows) {
    char floor[32] = "per picture";
    if (r.floor_us.median > 0) std::snprintf(floor, sizeof floor, "%.1f us", r.floor_us.median);
    std::printf("%-44s %-40s %12s %7.2f [%5.2f - %5.2f] <=%5.2f %s\n", r.figure.c_str(),
                r.floor.c_str(), floor, r.ratio.median, r.ratio.low, r.ratio.high, r.goal,
                r.ratio.median <= r.goal ? "met" : "NOT MET");
  }
  std::fflush(stdout);
}

// The best of five timings of `reps` calls of `f`, in microseconds a call.
double BestUs(auto&& f, int reps) { return Seconds(f, reps) * 1e6; }

// A recording of a game of `keys` keys after the title's: Right in the menu every 100 ms.
void WriteLongRecording(const std::string& path, int keys) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) std::abort();
  std::fputs("kudlen recording 2\nclock 2026-03-05 10:00:00\nsave none\nkey 500 x\n", f);
  for (int i = 0; i < keys; ++i) std::fprintf(f, "key %d right\n", 1000 + 100 * i);
  std::fputs("end\n", f);
  std::fclose(f);
}

struct ReplayMemory {
  int short_keys = 1000, long_keys = 1000000;
  std::vector<long> short_kib;  // the short game's peak, sorted
  Spread ratio;
};

// The most memory kudlen-replay --play holds for a long recording against a short one, three
// runs of each in turn. Measured by GNU time, a small process of its own between: a process
// spawned from this one starts in this one's memory (vfork), and its peak would be this
// benchmark's.
ReplayMemory MeasureReplayMemory(const std::string& dir) {
  ReplayMemory m;
  const std::string small = dir + "/short.txt", large = dir + "/long.txt", play = dir + "/play",
                    peak = dir + "/peak.txt";
  WriteLongRecording(small, m.short_keys);
  WriteLongRecording(large, m.long_keys);
  std::string path = PathSetting(false);
  std::vector<double> ratios;
  for (int run = 0; run < 3; ++run) {
    long kib[2] = {0, 0};
    for (int which = 0; which < 2; ++which) {
      fs::remove_all(play);
      fs::create_directories(play);
      int code = 0;
      RunProcess({"/usr/bin/time", "-f", "%M", "-o", peak.c_str(), KUDLEN_REPLAY, "--dir",
                  play.c_str(), "--play", which ? large.c_str() : small.c_str()},
                 {path.data()}, nullptr, &code);
      // The last word: time says first that the run ended with 3 (its keys used up).
      std::ifstream in(peak);
      for (std::string word; in >> word;) kib[which] = std::atol(word.c_str());
    }
    m.short_kib.push_back(kib[0]);
    ratios.push_back(kib[0] > 0 ? double(kib[1]) / double(kib[0]) : 0);
  }
  std::sort(m.short_kib.begin(), m.short_kib.end());
  m.ratio = SpreadOf(ratios);
  return m;
}

void MeasureGoals(int rounds) {
  static Screen::Pixels framebuffer;
  uint8_t v = 0;
  auto memset_us = [&] {
    return BestUs(
        [&] {
          std::memset(framebuffer.data(), ++v & 15, framebuffer.size());
          benchmark::DoNotOptimize(framebuffer.data());
          benchmark::ClobberMemory();
        },
        200);
  };
  OurScreen ours;
  kudlen::bench::CairoScreen cairo;
  kudlen::bench::PixmanScreen pixman;
  const Calls menu = MenuPicture();
  const Calls whole_bar = {Call(Op::kBar, {0, 0, 639, 479})};

  const std::string dir = ScratchDir("kudlen-goals");
  // The same game in a folder on the disk the build is on, as a player's folder is: there the
  // save's flushes reach the disk, and each output replaces the one of the run before.
  const std::string disk_dir = ScratchDir("kudlen-goals", KUDLEN_BUILD_DIR);
  std::string path = PathSetting(false);
  auto game_in = [](const std::string& folder) {
    return std::vector<std::string>{KUDLEN_REPLAY,
                                    "--dir",
                                    folder,
                                    "--clock",
                                    "2026-03-05 10:00:00",
                                    "--keys",
                                    "x,enter,esc",
                                    "--screenshot",
                                    folder + "/shot.png",
                                    "--speaker-log",
                                    folder + "/tones.txt"};
  };
  const std::vector<std::string> game_words = game_in(dir), disk_game_words = game_in(disk_dir);
  auto argv_of = [](const std::vector<std::string>& words) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return argv;
  };
  const std::vector<const char*> game = argv_of(game_words), disk_game = argv_of(disk_game_words);
  // A spawned process's time: the median of `n` runs (a process's start varies more than a
  // drawing's, and the quickest run of many is luck).
  auto spawn_us = [&](const std::vector<const char*>& argv, bool fresh_pet, int n,
                      const char* cwd = nullptr, const std::string& pet_folder = {}) {
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
      if (fresh_pet) fs::remove(fs::path(pet_folder.empty() ? dir : pet_folder) / "kudlen.dat");
      const auto t0 = std::chrono::steady_clock::now();
      if (!RunProcess(argv, {path.data()}, cwd)) std::fprintf(stderr, "%s failed\n", argv[0]);
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    return SpreadOf(us).median;
  };

  // The same game started from a folder of many entries (the system's programs' folder), its
  // outputs still in the scratch folder.
  const char* large_folder = "/usr/bin";
  std::vector<double> memsets, menu_ratio, bar_ratio, true_us, game_ratio, start_ratio,
      picture_ratio, large_folder_ratio, disk_ratio;
  std::map<std::string, int> worst_pictures;  // which picture was the worst, in how many rounds
  for (int round = 0; round < rounds; ++round) {
    const double m = memset_us();
    memsets.push_back(m);
    menu_ratio.push_back(BestUs([&] { ours.Draw(menu); }, 100) / m);
    bar_ratio.push_back(BestUs([&] { ours.Draw(whole_bar); }, 200) / m);

    // Every picture against the faster of the two fair peers on that picture.
    double worst = 0;
    std::string worst_name;
    for (const Picture& p : AllPictures()) {
      const double o = Seconds([&] { ours.Draw(p.calls); }, 10);
      const double c = Seconds([&] { cairo.Draw(p.calls); }, 10);
      const double x = Seconds([&] { pixman.Draw(p.calls); }, 10);
      if (o / std::min(c, x) > worst) worst = o / std::min(c, x), worst_name = p.name;
    }
    picture_ratio.push_back(worst);
    ++worst_pictures[worst_name];

    const double t = spawn_us({"/bin/true"}, false, 40);
    true_us.push_back(t);
    game_ratio.push_back(spawn_us(game, true, 40) / t);
    large_folder_ratio.push_back(spawn_us(game, true, 40, large_folder) / t);
    disk_ratio.push_back(spawn_us(disk_game, true, 40, nullptr, disk_dir) / t);
    start_ratio.push_back(spawn_us({KUDLEN_REPLAY, "--version"}, false, 40) / t);
  }
  const ReplayMemory memory = MeasureReplayMemory(dir);
  fs::remove_all(dir);
  fs::remove_all(disk_dir);
  const std::string worst_picture =
      std::max_element(worst_pictures.begin(), worst_pictures.end(), [](auto& a, auto& b) {
        return a.second < b.second;
      })->first;

  const Spread memset_spread = SpreadOf(memsets);
  PrintGoals(
      {
          {"menu picture (garden at rest, panel)", "memset of the 640 x 480 framebuffer",
           memset_spread, SpreadOf(menu_ratio), 4},
          {"whole-screen checker Bar", "memset of the 640 x 480 framebuffer", memset_spread,
           SpreadOf(bar_ratio), 3},
          {"worst of " + std::to_string(AllPictures().size()) + " pictures (" + worst_picture + ")",
           "the faster of cairo, pixman (fair)",
           {0, 0, 0},
           SpreadOf(picture_ratio),
           0.5},
          {"kudlen-replay game, screenshot, tones", "/bin/true spawned", SpreadOf(true_us),
           SpreadOf(game_ratio), 2},
          {std::string("the same, started in ") + large_folder, "/bin/true spawned",
           SpreadOf(true_us), SpreadOf(large_folder_ratio), 2},
          {"the same, its folder on the build's disk", "/bin/true spawned", SpreadOf(true_us),
           SpreadOf(disk_ratio), 2},
          // What limits the figures above: the same program started and ended at once.
          {"kudlen-replay --version (its start alone)", "/bin/true spawned", SpreadOf(true_us),
           SpreadOf(start_ratio), 2},
      },
      rounds);
  std::printf(
      "%-44s %-40s %9ld KiB %7.2f [%5.2f - %5.2f] <=%5.2f %s\n",
      ("replay memory, " + std::to_string(memory.long_keys) + " keys").c_str(),
      ("the same with " + std::to_string(memory.short_keys) + " keys").c_str(),
      memory.short_kib[memory.short_kib.size() / 2], memory.ratio.median, memory.ratio.low,
      memory.ratio.high, 1.2,
      memory.ratio.median <= 1.2 ? "met" : "NOT MET: every key of the recording is held at once");
  std::fflush(stdout);
}

// The goals are measured when every benchmark runs, or when the filter names them.
bool GoalsWanted(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_filter=", 0) == 0) return arg.find("Goals") != std::string::npos;
    if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true") return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool goals = GoalsWanted(argc, argv);
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  benchmark::AddCustomContext("cores", std::to_string(sysconf(_SC_NPROCESSORS_ONLN)));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (goals) MeasureGoals(7);
  return 0;
}
