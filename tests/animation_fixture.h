// Helpers for the care animation tests: a platform double that keeps virtual time and a speaker
// log, copies of the screen at chosen moments, and the garden pictures the animations start from
// and end in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "scene/animations.h"
#include "scene/figures.h"
#include "screen/screen.h"
#include "speaker/speaker_log.h"

namespace kudlen::testing {

// Pauses advance a virtual clock at once; every speaker call is logged as kudlen-replay logs it,
// so that ToneList and ToneMs read it. An animation must not read a key,
// the clock or the environment: doing so fails the test.
class FakeServices : public Services {
 public:
  explicit FakeServices(const Screen& screen) : screen_(screen) {}

  // The picture each pause holds at these moments (ms since the start).
  void ShotsAt(std::vector<int64_t> moments) {
    for (int64_t m : moments) shots_[m];
  }
  const Screen::Pixels& Shot(int64_t moment) const { return shots_.at(moment); }
  // The picture when the speaker is first switched on at `hertz`.
  void ShotAtFirstTone(int hertz) { tone_shot_hertz_ = hertz; }
  const std::optional<Screen::Pixels>& tone_shot() const { return tone_shot_; }

  int64_t now_ms() const { return now_ms_; }
  const std::vector<SpeakerSwitch>& tones() const { return tones_; }

  bool OpenDisplay(const Screen&, const DisplayDriver&) override { return true; }
  void CloseDisplay() override {}
  uint8_t WaitKey() override {
    ADD_FAILURE() << "an animation read a key";
    return 13;
  }
  void ToneOn(int hertz) override {
    tones_.push_back({double(now_ms_), hertz});
    if (tone_shot_hertz_ == hertz && !tone_shot_) tone_shot_ = screen_.pixels();
  }
  void ToneOff() override { tones_.push_back({double(now_ms_), 0}); }
  void PauseMs(int ms) override {
    for (auto& [moment, pixels] : shots_) {
      if (moment >= now_ms_ && moment < now_ms_ + ms) pixels = screen_.pixels();
    }
    now_ms_ += ms;
  }
  Date ReadDate() override {
    ADD_FAILURE() << "an animation read the date";
    return {2026, 3, 5, 4};
  }
  ClockTime ReadClock() override {
    ADD_FAILURE() << "an animation read the clock";
    return {10, 0, 0, 0};
  }
  std::optional<std::string> EnvValue(std::string_view) override {
    ADD_FAILURE() << "an animation read the environment";
    return std::nullopt;
  }
  void WriteText(std::string_view text) override {
    ADD_FAILURE() << "an animation wrote \"" << text << "\"";
  }

 private:
  const Screen& screen_;
  int64_t now_ms_ = 0;
  std::vector<SpeakerSwitch> tones_;
  std::map<int64_t, Screen::Pixels> shots_;
  std::optional<int> tone_shot_hertz_;
  std::optional<Screen::Pixels> tone_shot_;
};

// The garden is drawn over rows 0 to 299; the panel below is not the animations' business.
constexpr int kGardenRows = 300;

inline uint8_t At(const Screen::Pixels& p, int x, int y) { return p[y * Screen::kWidth + x]; }
// What the light-green checker grass holds at (x, y).
inline uint8_t GrassAt(int x, int y) { return (x + y) % 2 == 0 ? 10 : 0; }
// What a checker fill in colour c holds at (x, y).
inline uint8_t CheckerAt(int c, int x, int y) { return (x + y) % 2 == 0 ? c : 0; }

struct Rect {
  int x1, y1, x2, y2;  // edges included
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The roof's right tip: ClearDogAtKennel paints its rightmost columns (218 to 220) grass.
constexpr Rect kRoofTip = {218, 100, 220, 125};

// The garden without the dog: grass, kennel with bowl, flowers.
inline Screen EmptyGarden() {
  Screen s;
  scene::Grass(s);
  scene::Kennel(s);
  scene::Flowers(s);
  return s;
}

// The garden at rest, as the menu shows it.
inline Screen Garden(scene::EyeRing ring = scene::EyeRing::kOff) {
  Screen s = EmptyGarden();
  scene::DogAtHome(s, ring);
  return s;
}

// The garden after a cure: the dog's mouth closed light grey.
inline Screen GardenWithGreyMouth() {
  Screen s = Garden();
  s.SetColor(0);
  s.SetFillColor(7);
  s.FillEllipse(400, 165, 20, 5);
  return s;
}

struct Difference {
  int x, y;
  uint8_t got, want;
};

// Where `got` differs from `want` in the garden rows.
inline std::vector<Difference> Differences(const Screen::Pixels& got, const Screen::Pixels& want) {
  std::vector<Difference> d;
  for (int y = 0; y < kGardenRows; ++y) {
    for (int x = 0; x < Screen::kWidth; ++x) {
      if (At(got, x, y) != At(want, x, y)) d.push_back({x, y, At(got, x, y), At(want, x, y)});
    }
  }
  return d;
}

// Passes when `got` equals `want` in the garden rows outside the rectangles `apart`; names the
// first few stray pixels otherwise.
inline ::testing::AssertionResult SameGardenOutside(const Screen::Pixels& got,
                                                    const Screen::Pixels& want,
                                                    std::vector<Rect> apart = {}) {
  int stray = 0;
  std::string report;
  for (const Difference& p : Differences(got, want)) {
    bool inside = false;
    for (const Rect& r : apart) inside |= r.Holds(p.x, p.y);
    if (inside) continue;
    if (++stray <= 8) {
      report += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") is " +
                std::to_string(p.got) + " not " + std::to_string(p.want) + ";";
    }
  }
  if (stray == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << stray << " pixels differ:" << report;
}

// Passes when every pixel of r is grass.
inline ::testing::AssertionResult AllGrass(const Screen::Pixels& p, Rect r) {
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) {
      if (At(p, x, y) != GrassAt(x, y)) {
        return ::testing::AssertionFailure()
               << "(" << x << "," << y << ") is " << int(At(p, x, y)) << ", not grass";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Counts the pixels of colour c inside r.
inline int CountColor(const Screen::Pixels& p, int c, Rect r) {
  int n = 0;
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) n += At(p, x, y) == c;
  }
  return n;
}

// One animation's stage: a screen holding the starting picture and the platform double.
struct Stage {
  explicit Stage(const Screen& start) : screen(start) {}
  Screen screen;
  FakeServices io{screen};
  Platform p{screen, io};
};

// What the screen shows when an animation starts: the garden at rest, or the garden after a sleep
// (no dog in sight, the roof's tip grass).
enum class Start { kAtRest, kAfterSleep };
constexpr Start kStarts[] = {Start::kAtRest, Start::kAfterSleep};
inline const char* Name(Start s) { return s == Start::kAtRest ? "at rest" : "after a sleep"; }

inline std::unique_ptr<Stage> StageFor(Start start) {
  auto stage = std::make_unique<Stage>(Garden());
  if (start == Start::kAfterSleep) {
    FakeServices quiet(stage->screen);
    Platform p{stage->screen, quiet};
    scene::SleepAnimation(p);
  }
  return stage;
}

// Where a start after a sleep differs from one at rest, beyond the dog: the roof's tip.
inline std::vector<Rect> RoofTipIf(Start start) {
  if (start == Start::kAfterSleep) return {kRoofTip};
  return {};
}

}  // namespace kudlen::testing
