// Benchmarks of the window build: the real game in the real window (on $DISPLAY, or on an Xvfb
// of its own when there is none), keys pressed through SDL's event queue, the speaker on SDL's
// disk audio driver unless SDL_AUDIODRIVER names another. See docs/performance.md.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/game_files.h"
#include "driver/game.h"
#include "keyboard/key_names.h"
#include "platform/headless/headless_services.h"
#include "platform/window/picture_scaler.h"
#include "platform/window/video.h"
#include "platform/window/window_services.h"
#include "recorded_sound.h"
#include "screen/display_driver.h"
#include "screen/ega_palette.h"
#include "speaker/speaker_log.h"

// After the game's headers, whose names X11's macros (KeyPress, None...) would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace {

namespace fs = std::filesystem;
using kudlen::window::MillisecondsBetween;
using kudlen::window::Now;
using kudlen::window::TimePoint;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::string scratch;
pid_t xvfb = 0;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// A display, a scratch folder with the data files, and a sound device that writes to a file.
void SetUp() {
  std::string dir = (fs::temp_directory_path() / "kudlen-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  scratch = dir;
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    xvfb = fork();
    if (xvfb == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the benchmark, however that ends
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0) {
      std::fprintf(stderr, "kudlen-bench: no DISPLAY and no Xvfb\n");
      std::exit(1);
    }
    setenv("DISPLAY", (":" + std::string(number, strcspn(number, "\n"))).c_str(), 1);
    setenv("LP_NUM_THREADS", "0", 0);
  }
  setenv("SDL_VIDEODRIVER", "x11", 0);            // BM_Present starts SDL's video itself
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // a SIGTERM ends the benchmark
  if (!std::getenv("SDL_AUDIODRIVER")) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (scratch + "/speaker.raw").c_str(), 1);
  }
}

void TearDown() {
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  if (std::getenv("KUDLEN_BENCH_KEEP")) {
    std::fprintf(stderr, "kudlen-bench: files kept in %s\n", scratch.c_str());
  } else {
    fs::remove_all(scratch);
  }
}

// A fresh game folder with a pet, made by kudlen-replay; the current directory.
void EnterGameFolder(const std::string& name) {
  const fs::path dir = fs::path(scratch) / name;
  fs::current_path(scratch);
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* file : kudlen::kDataFiles)
    fs::copy_file(fs::path(KUDLEN_BUILD_DIR) / file, dir / file);
  const std::string make_pet =
      std::string(KUDLEN_REPLAY) + " --dir " + dir.string() + " --keys space,esc > /dev/null";
  if (std::system(make_pet.c_str()) != 0) std::abort();
  fs::current_path(dir);
}

void Press(SDL_Scancode scancode, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}

// Runs the real game in the window while `drive` acts on it from another thread; gives the exit
// code. `drive` ends the game itself (keys, or Terminate) or it is closed after `limit`.
template <typename Drive>
int PlayGame(kudlen::window::WindowServices& io, Drive drive, seconds limit = seconds(60)) {
  std::atomic<bool> over = false;
  std::thread driver([&] {
    while (!io.first_picture_shown() && !over) std::this_thread::sleep_for(milliseconds(1));
    if (!over) drive();
    const TimePoint give_up = Now() + limit;
    while (!over && Now() < give_up) std::this_thread::sleep_for(milliseconds(10));
    io.Terminate();
  });
  kudlen::Screen screen;
  const int code = io.Run([&] { return kudlen::RunGame(screen, io); });
  over = true;
  driver.join();
  return code;
}

kudlen::window::WindowOptions Options() {
  kudlen::window::WindowOptions options;
  options.video.scale = 1;
  return options;
}

void BM_StartToFirstPicture(benchmark::State& state) {
  for (auto _ : state) {
    EnterGameFolder("start");
    const TimePoint start = Now();
    kudlen::window::WindowServices io(Options());
    double seconds_taken = 0;
    PlayGame(io, [&] {
      seconds_taken = std::chrono::duration<double>(*io.first_picture_shown() - start).count();
      io.Terminate();
    });
    state.SetIterationTime(seconds_taken);
  }
}
BENCHMARK(BM_StartToFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole program's CPU (window, game, speaker and signal threads) while the menu waits for a
// key after a tone, so that the speaker has been running and has gone idle.
void BM_WaitKeyCpu(benchmark::State& state) {
  for (auto _ : state) {
    EnterGameFolder("waitkey");
    kudlen::window::WindowServices io(Options());
    double used = 0;
    constexpr double kSeconds = 10;
    PlayGame(io, [&] {
      Press(SDL_SCANCODE_SPACE, SDLK_SPACE);
      std::this_thread::sleep_for(milliseconds(500));
      Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
      std::this_thread::sleep_for(seconds(1));
      const double before = CpuSeconds();
      std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
      used = CpuSeconds() - before;
      io.Terminate();
    });
    state.SetIterationTime(kSeconds);
    state.counters["cpu_percent_of_a_core"] = 100 * used / kSeconds;
  }
}
BENCHMARK(BM_WaitKeyCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

struct Tone {
  int hertz;
  double on, off;  // ms
};

// The tones of a speaker log, each from its switch on to the switch off after it, at the times
// the log gives or, for `heard`, at those of each switch in a recording.
std::vector<Tone> Tones(const std::vector<kudlen::SpeakerSwitch>& log,
                        const std::vector<double>* heard = nullptr) {
  std::vector<Tone> tones;
  for (size_t i = 0; i < log.size(); ++i) {
    const double ms = heard ? (*heard)[i] : log[i].ms;
    if (log[i].hertz) tones.push_back({log[i].hertz, ms, -1});
    if (!log[i].hertz && !tones.empty() && tones.back().off < 0) tones.back().off = ms;
  }
  return tones;
}

std::vector<kudlen::SpeakerSwitch> ReadLog(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  auto log = kudlen::ParseSpeakerLog(text.str());
  if (!log) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), log.reason().c_str());
    std::abort();
  }
  return *std::move(log);
}

// Each tone's length against its nominal one, as counters named PREFIX...: the worst tone, the
// worst of Esc's three (the last), the clean animation's 500 ticks in all, and the spans of the
// clean animation (first tick on to last tick off) and of the whole run.
void CountTones(benchmark::State& state, const std::string& prefix, const std::vector<Tone>& real,
                const std::vector<Tone>& nominal) {
  if (real.size() != nominal.size()) {
    state.SkipWithError((prefix + "tones are not kudlen-replay's").c_str());
    return;
  }
  double worst = 0, esc_worst = 0, ticks_real = 0, ticks_nominal = 0;
  int first_tick = -1, last_tick = -1;
  for (size_t i = 0; i < real.size(); ++i) {
    const double length = real[i].off - real[i].on, wanted = nominal[i].off - nominal[i].on;
    worst = std::max(worst, std::abs(length - wanted));
    if (i + 3 >= real.size()) esc_worst = std::max(esc_worst, std::abs(length - wanted));
    if (nominal[i].hertz == 10000) {
      ticks_real += length;
      ticks_nominal += wanted;
      if (first_tick < 0) first_tick = int(i);
      last_tick = int(i);
    }
  }
  auto span_percent = [&](size_t a, size_t b) {
    const double length = real[b].off - real[a].on, wanted = nominal[b].off - nominal[a].on;
    return 100 * (length - wanted) / wanted;
  };
  state.counters[prefix + "worst_tone_ms"] = worst;
  state.counters[prefix + "esc_worst_ms"] = esc_worst;
  if (first_tick >= 0) {
    state.counters[prefix + "clean_tones_percent"] =
        100 * (ticks_real - ticks_nominal) / ticks_nominal;
    state.counters[prefix + "clean_run_percent"] = span_percent(first_tick, last_tick);
  }
  state.counters[prefix + "run_percent"] = span_percent(0, real.size() - 1);
}

// Each tone's real length against the pause it was given, over the clean animation's 500 ticks
// and the three tones of Esc: the keys space, Right four times (to Clean), Enter, Esc; in the
// speaker log (--speaker-log) against kudlen-replay's, and, with the disk audio driver, in the
// recorded sound. For the recording the speaker is kept running, so that the driver's file holds
// the sound in real time, silences too; each switch is found in it by fitting the speaker's wave.
//
// range(0) 1: with a busy loop on every core of the machine, of ordinary priority, for the whole
// run; range(1) 0: the game's thread left at ordinary priority (game_thread_first off), for the
// difference. `heard_worst_tone_samples` is the worst tone in samples of the speaker's rate: the
// goal is below 1 in every run.
class BusyCores {
 public:
  explicit BusyCores(bool on) {
    if (!on) return;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
      loops_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& t : loops_) t.join();
  }

 private:
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> loops_;
};

// The runs of the goal's case (a busy loop on every core, the game's thread first): how many,
// and in how many every tone was exact in the speaker log and within a sample in the sound.
struct ToneGoalTally {
  int runs = 0, exact_log = 0, exact_heard = 0;
};
ToneGoalTally tone_goal;

void PlayTones(benchmark::State& state, bool loaded, bool first, ToneGoalTally* tally) {
  for (auto _ : state) {
    EnterGameFolder("tones");
    const std::string keys = "space,right,right,right,right,enter,esc";
    const std::string nominal_log = scratch + "/nominal.tones";
    const std::string replay = std::string(KUDLEN_REPLAY) + " --dir " + scratch + "/tones" +
                               " --keys " + keys + " --speaker-log " + nominal_log + " > /dev/null";
    if (std::system(replay.c_str()) != 0) std::abort();
    auto options = Options();
    const std::string real_log = scratch + "/real.tones";
    std::FILE* real_file = std::fopen(real_log.c_str(), "w");
    options.tone_log = real_file;
    const char* recording = std::getenv("SDL_DISKAUDIOFILE");
    const bool recorded = recording && std::string(std::getenv("SDL_AUDIODRIVER")) == "disk";
    options.speaker.keep_running = recorded;
    options.game_thread_first = first;
    {
      const BusyCores load(loaded);
      kudlen::window::WindowServices io(options);
      PlayGame(io, [] {
        Press(SDL_SCANCODE_SPACE, SDLK_SPACE);
        for (int i = 0; i < 4; ++i) Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
        Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
        Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
      });
    }
    if (real_file) std::fclose(real_file);
    const std::vector<kudlen::SpeakerSwitch> log = ReadLog(real_log);
    const std::vector<Tone> real = Tones(log), nominal = Tones(ReadLog(nominal_log));
    if (real.empty()) {
      state.SkipWithError("no tones in the speaker log");
      return;
    }
    state.SetIterationTime((real.back().off - real.front().on) / 1000);
    state.counters["tones"] = double(real.size());
    CountTones(state, "", real, nominal);
    if (recorded) {
      const double level = kudlen::Loudness(options.speaker.volume) * 32767.0;
      const std::vector<double> heard =
          kudlen::bench::HeardSwitches(kudlen::bench::ReadRecording(recording), level, log);
      CountTones(state, "heard_", Tones(log, &heard), nominal);
      state.counters["heard_worst_tone_samples"] =
          state.counters["heard_worst_tone_ms"] * kudlen::window::Speaker::kRate / 1000;
      // The switches as heard, for a look (KUDLEN_BENCH_KEEP keeps the scratch folder).
      if (FILE* out = std::fopen((scratch + "/heard.tones").c_str(), "w")) {
        for (size_t i = 0; i < log.size(); ++i)
          kudlen::WriteSpeakerSwitch(out, {heard[i], log[i].hertz});
        std::fclose(out);
      }
    }
    if (tally) {
      ++tally->runs;
      // The log's resolution is the microsecond; the sound's goal one sample.
      if (state.counters["worst_tone_ms"] < 0.001) ++tally->exact_log;
      if (recorded && state.counters["heard_worst_tone_samples"] <= 1) ++tally->exact_heard;
    }
  }
}

void BM_ToneLengths(benchmark::State& state) {
  PlayTones(state, state.range(0) == 1, state.range(1) == 1, nullptr);
}
BENCHMARK(BM_ToneLengths)
    ->ArgNames({"load", "first"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The goal: every tone exact in 10 of 10 runs under a busy loop on every core.
void BM_ToneLengthsGoal(benchmark::State& state) { PlayTones(state, true, true, &tone_goal); }
BENCHMARK(BM_ToneLengthsGoal)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The picture into display pixels at each whole factor (range(0)), the whole picture, in memory
// only: our part of a present. Beside it the limit, a memset of the same display pixels.
void BM_ScalePicture(benchmark::State& state) {
  const int scale = int(state.range(0));
  const int pitch = kudlen::Screen::kWidth * scale * 4;
  std::vector<uint8_t> target(size_t(pitch) * kudlen::Screen::kHeight * scale);
  std::vector<uint8_t> picture(kudlen::Screen::kWidth * kudlen::Screen::kHeight);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7 % 16);
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x00010203u * i;
  for (auto _ : state) {
    kudlen::window::ScalePicture(picture.data(), colours,
                                 {0, 0, kudlen::Screen::kWidth, kudlen::Screen::kHeight}, scale,
                                 target.data(), pitch, 4);
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(target.size()));
}
BENCHMARK(BM_ScalePicture)->ArgName("scale")->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

void BM_MemsetDisplayPixels(benchmark::State& state) {
  const int scale = int(state.range(0));
  std::vector<uint8_t> target(size_t(kudlen::Screen::kWidth) * kudlen::Screen::kHeight * 4 * scale *
                              scale);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(target.data(), ++value, target.size());
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(target.size()));
}
BENCHMARK(BM_MemsetDisplayPixels)
    ->ArgName("scale")
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMicrosecond);

// One picture presented by the window, on its own: every pixel changed from the last picture
// (range(1) 1: the worst case, a new screen), or one 64 x 64 block of it (0: a step of an
// animation), at the whole factor range(0); range(2) 1 through SDL's GL renderer (--gpu).
void BM_Present(benchmark::State& state) {
  const int scale = int(state.range(0));
  const bool whole = state.range(1) == 1;
  // Started once for all its runs (now and then a start in a process that has started and
  // stopped it before finds no X11); the game's benchmarks stop it with SDL_Quit.
  for (int tries = 0; !SDL_WasInit(SDL_INIT_VIDEO) && tries < 5; ++tries) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::this_thread::sleep_for(milliseconds(100));
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    std::fprintf(stderr, "kudlen-bench: no video: %s\n", SDL_GetError());
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    kudlen::window::Video video;
    kudlen::window::VideoOptions options;
    options.scale = scale;
    options.gpu = state.range(2) == 1;
    options.sdl_framebuffer = state.range(3) == 1;
    if (const kudlen::Result<> opened = video.Open(options); !opened) {
      std::fprintf(stderr, "kudlen-bench: no window: %s\n", opened.reason().c_str());
      state.SkipWithError(opened.reason().c_str());
      return;
    }
    // Two pictures that differ in every pixel (or in one block): the game's colours in stripes.
    auto a = std::make_unique<kudlen::Screen::Pixels>();
    auto b = std::make_unique<kudlen::Screen::Pixels>();
    for (int y = 0; y < kudlen::Screen::kHeight; ++y)
      for (int x = 0; x < kudlen::Screen::kWidth; ++x) {
        const int i = y * kudlen::Screen::kWidth + x;
        (*a)[i] = uint8_t((x + y) % 15 + 1);
        const bool in_block = x >= 300 && x < 364 && y >= 200 && y < 264;
        (*b)[i] = whole || in_block ? uint8_t((x + y + 7) % 15 + 1) : (*a)[i];
      }
    video.Show(*a, kudlen::kEgaPalette);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    bool flip = false;
    for (auto _ : state) {
      video.Show(flip ? *a : *b, kudlen::kEgaPalette);
      flip = !flip;
    }
    state.counters["presents"] = double(video.presents());
  }
}
BENCHMARK(BM_Present)
    ->ArgNames({"scale", "whole", "gpu", "sdl"})
    ->ArgsProduct({{1, 2, 3}, {1, 0}, {0}, {0, 1}})
    ->ArgsProduct({{1, 2, 3}, {1}, {1}, {0}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->Repetitions(5);

// ---- Presenting against SDL's own paths, round by round ----

// A new screen presented at a whole factor by one way to the display, each with its own window.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void Show(bool second) = 0;  // the first or the second of two pictures
};

// Two pictures that differ in every pixel: the game's colours in stripes.
struct TwoPictures {
  kudlen::Screen::Pixels a, b;
  TwoPictures() {
    for (int y = 0; y < kudlen::Screen::kHeight; ++y)
      for (int x = 0; x < kudlen::Screen::kWidth; ++x) {
        const int i = y * kudlen::Screen::kWidth + x;
        a[i] = uint8_t((x + y) % 15 + 1);
        b[i] = uint8_t((x + y + 7) % 15 + 1);
      }
  }
};
const TwoPictures& Pictures() {
  static const auto* pictures = new TwoPictures;
  return *pictures;
}

// Ours (sdl_framebuffer false) or SDL's framebuffer under our conversion (true).
class OurPresenter : public Presenter {
 public:
  OurPresenter(int scale, bool sdl_framebuffer) {
    kudlen::window::VideoOptions options;
    options.scale = scale;
    options.sdl_framebuffer = sdl_framebuffer;
    ok_ = video_.Open(options).ok();
  }
  bool ok() const { return ok_; }
  void Show(bool second) override {
    video_.Show(second ? Pictures().b : Pictures().a, kudlen::kEgaPalette);
  }

 private:
  kudlen::window::Video video_;
  bool ok_ = false;
};

// A window of the picture's size at `scale`, shown.
SDL_Window* PeerWindow(int scale) {
  return SDL_CreateWindow("peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                          kudlen::Screen::kWidth * scale, kudlen::Screen::kHeight * scale,
                          SDL_WINDOW_SHOWN);
}

// SDL alone, the way a program with an 8-bit picture would present it: the picture as an indexed
// surface with the game's palette, blitted to the window's surface (at 2x and 3x through a 32-bit
// surface of the picture's size, then stretched: SDL scales only within one format), which is then
// updated. Both pictures are surfaces made ahead: no copy of them per present.
class BlitPresenter : public Presenter {
 public:
  explicit BlitPresenter(int scale) : scale_(scale), window_(PeerWindow(scale)) {
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] = {kudlen::kEgaPalette[i].r, kudlen::kEgaPalette[i].g, kudlen::kEgaPalette[i].b,
                    255};
    for (int i = 0; i < 2; ++i) {
      const auto& pixels = i ? Pictures().b : Pictures().a;
      pictures_[i] = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint8_t*>(pixels.data()), kudlen::Screen::kWidth, kudlen::Screen::kHeight, 8,
          kudlen::Screen::kWidth, SDL_PIXELFORMAT_INDEX8);
      if (pictures_[i]) SDL_SetPaletteColors(pictures_[i]->format->palette, colours, 0, 16);
    }
  }
  ~BlitPresenter() override {
    for (SDL_Surface* p : pictures_) SDL_FreeSurface(p);
    SDL_FreeSurface(converted_);
    if (window_) SDL_DestroyWindow(window_);
  }
  bool ok() const {
    return window_ && pictures_[0] && pictures_[1] && SDL_GetWindowSurface(window_);
  }
  int failures = 0;
  void Show(bool second) override {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    SDL_Rect whole{0, 0, kudlen::Screen::kWidth * scale_, kudlen::Screen::kHeight * scale_};
    int blit;
    if (scale_ == 1) {
      blit = SDL_BlitSurface(pictures_[second], nullptr, target, nullptr);
    } else {
      // SDL scales only between surfaces of one format: the colours first, then the stretch.
      if (!converted_)
        converted_ = SDL_CreateRGBSurfaceWithFormat(
            0, kudlen::Screen::kWidth, kudlen::Screen::kHeight, 32, target->format->format);
      blit = SDL_BlitSurface(pictures_[second], nullptr, converted_, nullptr) |
             SDL_BlitScaled(converted_, nullptr, target, &whole);
    }
    if (blit != 0 || SDL_UpdateWindowSurface(window_) != 0) ++failures;
  }

 private:
  int scale_;
  SDL_Window* window_;
  SDL_Surface* pictures_[2] = {};
  SDL_Surface* converted_ = nullptr;
};

// SDL's software renderer: a streaming texture, copied scaled to the window and presented. Given
// the picture in 32-bit pixels (converted ahead, in the peer's favour, `from_8_bits` false), or
// given the game's own 8-bit picture, as ours is (true): an indexed surface with the game's
// palette, blitted by SDL into the texture's pixels, SDL's own conversion.
class SoftwareRendererPresenter : public Presenter {
 public:
  SoftwareRendererPresenter(int scale, bool from_8_bits)
      : window_(PeerWindow(scale)), from_8_bits_(from_8_bits) {
    if (!window_) return;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kudlen::Screen::kWidth, kudlen::Screen::kHeight);
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] = {kudlen::kEgaPalette[i].r, kudlen::kEgaPalette[i].g, kudlen::kEgaPalette[i].b,
                    255};
    for (int i = 0; i < 2; ++i) {
      const auto& pixels = i ? Pictures().b : Pictures().a;
      if (from_8_bits_) {
        indexed_[i] = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(pixels.data()), kudlen::Screen::kWidth, kudlen::Screen::kHeight, 8,
            kudlen::Screen::kWidth, SDL_PIXELFORMAT_INDEX8);
        if (indexed_[i]) SDL_SetPaletteColors(indexed_[i]->format->palette, colours, 0, 16);
        continue;
      }
      argb_[i].resize(pixels.size());
      for (size_t p = 0; p < pixels.size(); ++p) {
        const kudlen::Rgb c = kudlen::kEgaPalette[pixels[p]];
        argb_[i][p] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
      }
    }
  }
  ~SoftwareRendererPresenter() override {
    for (SDL_Surface* p : indexed_) SDL_FreeSurface(p);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  bool ok() const { return texture_ && (!from_8_bits_ || (indexed_[0] && indexed_[1])); }
  int failures = 0;
  void Show(bool second) override {
    if (from_8_bits_) {
      SDL_Surface* pixels = nullptr;
      if (SDL_LockTextureToSurface(texture_, nullptr, &pixels) != 0 ||
          SDL_BlitSurface(indexed_[second], nullptr, pixels, nullptr) != 0)
        ++failures;
      SDL_UnlockTexture(texture_);
    } else {
      SDL_UpdateTexture(texture_, nullptr, argb_[second].data(), kudlen::Screen::kWidth * 4);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

 private:
  SDL_Window* window_;
  bool from_8_bits_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> argb_[2];
  SDL_Surface* indexed_[2] = {};
};

bool StartVideo() {
  for (int tries = 0; !SDL_WasInit(SDL_INIT_VIDEO) && tries < 5; ++tries) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::this_thread::sleep_for(milliseconds(100));
  }
  return SDL_WasInit(SDL_INIT_VIDEO);
}

// The median time of a present of a new screen, over `n` presents after a first one.
template <typename P>
double PresentUs(P& presenter, int n) {
  presenter.Show(false);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  std::vector<double> us;
  for (int i = 0; i < n; ++i) {
    const TimePoint t0 = Now();
    presenter.Show(i % 2 == 0);
    us.push_back(MillisecondsBetween(t0, Now()) * 1000);
  }
  std::sort(us.begin(), us.end());
  return us[us.size() / 2];
}

// Per round and factor: our present, and SDL's framebuffer, surface blit and software renderer
// (given the 8-bit picture, and given it converted ahead) in turn, each in a window of its own.
// The goal's ratio is ours to the fastest of SDL's paths given the same 8-bit picture in that
// round (the job is presenting the game's picture, which is 8-bit: converting it is part of it);
// `ratio_preconverted` is ours to the fastest of all, the software renderer given 32-bit pixels
// among them.
void BM_PresentGoal(benchmark::State& state) {
  const int scale = int(state.range(0));
  if (!StartVideo()) {
    state.SkipWithError("no video");
    return;
  }
  std::vector<double> ratios, preconverted_ratios, fastest_us, ours_us;
  std::map<std::string, int> fastest_names;
  std::map<std::string, std::vector<double>> peer_us;
  constexpr char kPreconverted[] = "sdl_software_preconverted";
  int round = 0;
  for (auto _ : state) {
    // The five in a turning order, so that no path is always the first after a quiet moment.
    double ours = -1;
    std::vector<std::pair<double, std::string>> peers;
    auto measure = [&](int which) {
      if (which == 0) {
        OurPresenter p(scale, false);
        if (p.ok()) ours = PresentUs(p, 300);
      } else if (which == 1) {
        OurPresenter p(scale, true);
        if (p.ok()) peers.push_back({PresentUs(p, 300), "sdl_framebuffer"});
      } else if (which == 2) {
        BlitPresenter p(scale);
        if (p.ok()) peers.push_back({PresentUs(p, 300), "sdl_blit"});
        if (p.failures) std::fprintf(stderr, "kudlen-bench: blit failed: %s\n", SDL_GetError());
      } else {
        SoftwareRendererPresenter p(scale, which == 3);
        if (p.ok())
          peers.push_back({PresentUs(p, 300), which == 3 ? "sdl_software" : kPreconverted});
        if (p.failures)
          std::fprintf(stderr, "kudlen-bench: texture blit failed: %s\n", SDL_GetError());
      }
    };
    for (int i = 0; i < 5; ++i) measure((round + i) % 5);
    ++round;
    if (ours < 0) return state.SkipWithError("no window");
    std::vector<std::pair<double, std::string>> same_picture;
    for (const auto& peer : peers)
      if (peer.second != kPreconverted) same_picture.push_back(peer);
    if (same_picture.empty()) return state.SkipWithError("no SDL path");
    const auto fastest = *std::min_element(same_picture.begin(), same_picture.end());
    const auto fastest_of_all = *std::min_element(peers.begin(), peers.end());
    ratios.push_back(ours / fastest.first);
    preconverted_ratios.push_back(ours / fastest_of_all.first);
    fastest_us.push_back(fastest.first);
    ours_us.push_back(ours);
    ++fastest_names[fastest.second];
    for (const auto& [us, name] : peers) peer_us[name].push_back(us);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (const auto& [name, us] : peer_us) state.counters[name + "_us"] = median(us);
  state.counters["ours_us"] = median(ours_us);
  state.counters["fastest_sdl_us"] = median(fastest_us);
  state.counters["ratio"] = median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["ratio_preconverted"] = median(preconverted_ratios);
  state.counters["ratio_preconverted_min"] =
      *std::min_element(preconverted_ratios.begin(), preconverted_ratios.end());
  state.counters["ratio_preconverted_max"] =
      *std::max_element(preconverted_ratios.begin(), preconverted_ratios.end());
  std::string label = "fastest given the 8-bit picture in rounds:";
  for (const auto& [name, rounds] : fastest_names)
    label += " " + name + " " + std::to_string(rounds) + "x";
  state.SetLabel(label + (median(ratios) <= 1 ? "; goal (<= 1) met" : "; goal (<= 1) NOT MET") +
                 (median(preconverted_ratios) <= 1 ? "; <= 1 of the pre-converted peer too"
                                                   : "; > 1 of the pre-converted peer"));
}
BENCHMARK(BM_PresentGoal)
    ->ArgName("scale")
    ->DenseRange(1, 3)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// ---- The frames of the six care animations, presented by band ----

// One picture of an animation as the game hands it over: the band of rows it drew on since the
// picture before, and those rows.
struct AnimationFrame {
  kudlen::Screen::Rows band;
  std::vector<uint8_t> rows;
};
struct Animation {
  kudlen::Screen::Pixels before;  // the menu, as shown when the animation's key is pressed
  std::vector<AnimationFrame> frames;
};

// Each care animation, played headless from the menu of a new pet: every picture drawn at one of
// its pauses.
const std::vector<Animation>& Animations() {
  static const auto* animations = [] {
    auto* all = new std::vector<Animation>;
    const char* const keys[] = {"space,enter,esc",
                                "space,right,enter,esc",
                                "space,right,right,enter,esc",
                                "space,right,right,right,enter,esc",
                                "space,right,right,right,right,enter,esc",
                                "space,right,right,right,right,right,enter,esc"};
    for (const char* k : keys) {
      // A new pet made a moment before, on the same clock.
      EnterGameFolder("animation");
      constexpr const char* kClock = "2026-03-05 10:00:00";
      fs::remove("kudlen.dat");
      if (std::system((std::string(KUDLEN_REPLAY) + " --clock '" + kClock +
                       "' --keys space,esc > /dev/null")
                          .c_str()) != 0)
        std::abort();
      auto script = kudlen::ParseKeyList(k);
      const auto clock = kudlen::headless::ParseClock(kClock);
      if (!script || !clock) std::abort();
      kudlen::Screen screen;
      kudlen::headless::HeadlessServices io(std::move(*script), *clock + 60);
      // The pictures after each key wait; the animation's are the longest run of them.
      std::vector<Animation> runs;
      uint64_t seen = ~uint64_t(0);
      io.OnWait([&](int ms) {
        if (ms == kudlen::headless::HeadlessServices::kKeyWait) {
          runs.push_back({screen.pixels(), {}});
          seen = screen.generation();
          return;
        }
        if (runs.empty() || screen.generation() == seen) return;
        const kudlen::Screen::Rows band = screen.ChangedSince(seen);
        seen = screen.generation();
        const uint8_t* from = screen.pixels().data() + size_t(band.y0) * kudlen::Screen::kWidth;
        runs.back().frames.push_back(
            {band, {from, from + size_t(band.y1 - band.y0) * kudlen::Screen::kWidth}});
      });
      kudlen::RunGame(screen, io, "kudlen-bench");
      Animation animation = std::move(
          *std::max_element(runs.begin(), runs.end(), [](const Animation& a, const Animation& b) {
            return a.frames.size() < b.frames.size();
          }));
      all->push_back(std::move(animation));
    }
    return all;
  }();
  return *animations;
}

// The mean time of a present of an animation's frame by our window at `scale`, over every frame
// of the six animations, each started from its menu presented whole.
double AnimationFrameUs(int scale, size_t* frames) {
  kudlen::window::VideoOptions options;
  options.scale = scale;
  kudlen::window::Video video;
  if (!video.Open(options).ok()) return -1;
  double total_us = 0;
  *frames = 0;
  auto picture = std::make_unique<kudlen::Screen::Pixels>();
  for (const Animation& animation : Animations()) {
    *picture = animation.before;
    video.Repaint();
    video.Show(*picture, kudlen::kEgaPalette);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    for (const AnimationFrame& frame : animation.frames) {
      // The game's hand-over, outside the present's time.
      std::copy(frame.rows.begin(), frame.rows.end(),
                picture->begin() + ptrdiff_t(frame.band.y0) * kudlen::Screen::kWidth);
      const TimePoint t0 = Now();
      video.Show(*picture, kudlen::kEgaPalette, frame.band);
      total_us += MillisecondsBetween(t0, Now()) * 1000;
      ++*frames;
    }
  }
  return *frames ? total_us / double(*frames) : -1;
}

// The median time of one round trip to the X server (XSync with nothing asked before it): the
// least a present that knows the server has its pixels can cost.
double RoundTripUs() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  std::vector<double> us;
  for (int i = 0; i < 200; ++i) {
    const TimePoint t0 = Now();
    XSync(display, False);
    us.push_back(MillisecondsBetween(t0, Now()) * 1000);
  }
  XCloseDisplay(display);
  std::sort(us.begin(), us.end());
  return us[us.size() / 2];
}

// Per round and factor: the animations' frames presented by ours, against the fastest of SDL's
// paths presenting a whole new screen, in turn; and an X server's round trip.
void BM_AnimationFramesGoal(benchmark::State& state) {
  const int scale = int(state.range(0));
  if (!StartVideo()) {
    state.SkipWithError("no video");
    return;
  }
  Animations();  // played before any timing
  std::vector<double> ratios, ours_us, fastest_us, round_trip_us;
  size_t frames = 0;
  int round = 0;
  for (auto _ : state) {
    double ours = -1;
    std::vector<double> peers;
    auto measure = [&](int which) {
      if (which == 0) {
        ours = AnimationFrameUs(scale, &frames);
      } else if (which == 1) {
        OurPresenter p(scale, true);
        if (p.ok()) peers.push_back(PresentUs(p, 100));
      } else if (which == 2) {
        BlitPresenter p(scale);
        if (p.ok()) peers.push_back(PresentUs(p, 100));
      } else {
        SoftwareRendererPresenter p(scale, false);
        if (p.ok()) peers.push_back(PresentUs(p, 100));
      }
    };
    for (int i = 0; i < 4; ++i) measure((round + i) % 4);
    ++round;
    round_trip_us.push_back(RoundTripUs());
    if (ours < 0) return state.SkipWithError("no window");
    if (peers.empty()) return state.SkipWithError("no SDL path");
    const double fastest = *std::min_element(peers.begin(), peers.end());
    ratios.push_back(ours / fastest);
    ours_us.push_back(ours);
    fastest_us.push_back(fastest);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["frames"] = double(frames);
  state.counters["x_round_trip_us"] = median(round_trip_us);
  state.counters["ours_mean_frame_us"] = median(ours_us);
  state.counters["fastest_sdl_us"] = median(fastest_us);
  state.counters["ratio"] = median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.SetLabel(median(ratios) <= 0.25 ? "goal (<= 0.25) met" : "goal (<= 0.25) NOT MET");
}
BENCHMARK(BM_AnimationFramesGoal)
    ->ArgName("scale")
    ->DenseRange(1, 3)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The feed animation, whose food falls a row every 2 ms, far faster than the display: pictures
// handed to the window, presents, and display frames in the same time.
void BM_PresentsWhileDrawingRunsAhead(benchmark::State& state) {
  for (auto _ : state) {
    EnterGameFolder("feed");
    kudlen::window::WindowServices io(Options());
    kudlen::window::WindowServices::PictureCounts before, after;
    TimePoint from, to;
    PlayGame(io, [&] {
      Press(SDL_SCANCODE_SPACE, SDLK_SPACE);
      std::this_thread::sleep_for(milliseconds(300));
      before = io.picture_counts();
      from = Now();
      Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
      Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    });
    to = Now();
    after = io.picture_counts();
    const double seconds_taken = std::chrono::duration<double>(to - from).count();
    state.SetIterationTime(seconds_taken);
    state.counters["pictures"] = double(after.handed - before.handed);
    state.counters["presents"] = double(after.presents - before.presents);
    state.counters["display_frames"] = seconds_taken * 60;
  }
}
BENCHMARK(BM_PresentsWhileDrawingRunsAhead)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// VmHWM of a running process, in KiB.
double PeakResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6);
  return 0;
}

// Whether the window holds anything but black.
bool ShowsAPicture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  const size_t bytes = size_t(image->bytes_per_line) * image->height;
  bool lit = false;
  for (size_t i = 0; i < bytes && !lit; ++i) lit = image->data[i] != 0;
  XDestroyImage(image);
  return lit;
}

// The real kudlen, a fresh process each time: from just before its exec to the moment the X
// server has the title picture in its window (seen from outside, through the DAMAGE extension),
// and the process's peak resident memory up to a second later (`VmHWM`). range(0) 1: --gpu.
void BM_ColdStart(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  int damage_event = 0, damage_error = 0;
  if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
    state.SkipWithError("no X display with the DAMAGE extension");
    return;
  }
  XSetErrorHandler(IgnoreXError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::vector<double> starts_ms, peaks_kib;
  for (auto _ : state) {
    EnterGameFolder("cold");
    XSync(display, True);
    std::map<Window, Damage> damages;
    // Spawned, not forked: a forked copy of this process would count its own memory as the
    // child's peak, and copying it would be part of the start.
    std::vector<char*> args = {const_cast<char*>(KUDLEN_BINARY), const_cast<char*>("--scale"),
                               const_cast<char*>("1")};
    if (state.range(0) == 1) args.push_back(const_cast<char*>("--gpu"));
    args.push_back(nullptr);
    const TimePoint start = Now();
    pid_t child = 0;
    if (posix_spawn(&child, KUDLEN_BINARY, nullptr, nullptr, args.data(), environ) != 0) {
      state.SkipWithError("cannot start kudlen");
      break;
    }
    std::optional<TimePoint> shown;
    const TimePoint give_up = start + seconds(10);
    while (!shown && Now() < give_up) {
      if (!XPending(display)) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 10);
        continue;
      }
      XEvent event;
      XNextEvent(display, &event);
      const TimePoint at = Now();
      if (event.type == CreateNotify) {
        damages[event.xcreatewindow.window] =
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
      } else if (event.type == damage_event + XDamageNotify) {
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        XDamageSubtract(display, notify.damage, None, None);
        if (ShowsAPicture(display, notify.drawable)) shown = at;
      }
    }
    std::this_thread::sleep_for(seconds(1));
    // The child's own high-water mark (its rusage would count what it inherited before exec).
    const double peak_kib = PeakResidentKib(child);
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
    for (const auto& [window, damage] : damages) XDamageDestroy(display, damage);
    if (!shown) {
      std::fprintf(stderr, "kudlen-bench: kudlen showed no picture in 10 s\n");
      state.SkipWithError("kudlen showed no picture");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*shown - start).count());
    starts_ms.push_back(MillisecondsBetween(start, *shown));
    peaks_kib.push_back(peak_kib);
  }
  XCloseDisplay(display);
  // Median and spread of the runs, here rather than by repetitions of the benchmark.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  if (starts_ms.empty()) return;
  state.counters["start_ms_median"] = median(starts_ms);
  state.counters["start_ms_min"] = *std::min_element(starts_ms.begin(), starts_ms.end());
  state.counters["start_ms_max"] = *std::max_element(starts_ms.begin(), starts_ms.end());
  state.counters["peak_kib_median"] = median(peaks_kib);
  state.counters["peak_kib_max"] = *std::max_element(peaks_kib.begin(), peaks_kib.end());
}
BENCHMARK(BM_ColdStart)
    ->ArgName("gpu")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TearDown();
  if (tone_goal.runs > 0)
    std::printf(
        "\ntones under a busy loop on every core, the game's thread first: every tone exact in the "
        "speaker log in %d of %d runs, within a sample in the recorded sound in %d of %d (goal: "
        "%d of %d in both) %s\n",
        tone_goal.exact_log, tone_goal.runs, tone_goal.exact_heard, tone_goal.runs, tone_goal.runs,
        tone_goal.runs,
        tone_goal.exact_log == tone_goal.runs && tone_goal.exact_heard == tone_goal.runs
            ? "met"
            : "NOT MET: the audio device's thread at ordinary priority, starved "
              "(docs/performance.md)");
  return 0;
}
