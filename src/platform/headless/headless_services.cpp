#include "platform/headless/headless_services.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "base/program_end.h"
#include "files/environment.h"
#include "files/png_file.h"

namespace kudlen::headless {

std::optional<int64_t> ParseClock(const std::string& text) {
  // Exactly "YYYY-MM-DD HH:MM:SS": every digit in its place, no sign, no other space.
  constexpr std::string_view kForm = "0000-00-00 00:00:00";
  if (text.size() != kForm.size()) return std::nullopt;
  for (size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == '0' ? !digit : text[i] != kForm[i]) return std::nullopt;
  }
  const auto number = [&](size_t at, size_t digits) {
    int value = 0;
    for (size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2),
            mi = number(14, 2), s = number(17, 2);
  // Four-digit years: the record keeps the year in 16 bits, and the game never met another.
  if (y < kFirstYear || y > kLastYear || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 ||
      mi < 0 || mi > 59 || s < 0 || s > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  int64_t t = timegm(&tm);
  std::tm back{};
  time_t tt = time_t(t);
  gmtime_r(&tt, &back);
  if (back.tm_mday != d) return std::nullopt;  // no 31 April
  return t;
}

int64_t LocalNowSeconds() {
  time_t now = time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return int64_t(timegm(&tm));
}

namespace {

class KeyList : public KeySource {
 public:
  explicit KeyList(std::vector<ScriptedKey> keys) : keys_(std::move(keys)) {}
  std::optional<ScriptedKey> Next() override {
    if (next_ == keys_.size()) return std::nullopt;
    return keys_[next_++];
  }

 private:
  std::vector<ScriptedKey> keys_;
  size_t next_ = 0;
};

}  // namespace

HeadlessServices::HeadlessServices(std::vector<ScriptedKey> keys, int64_t start_seconds)
    : owned_script_(std::make_unique<KeyList>(std::move(keys))),
      script_(owned_script_.get()),
      start_seconds_(start_seconds) {}

HeadlessServices::HeadlessServices(KeySource& keys, int64_t start_seconds)
    : script_(&keys), start_seconds_(start_seconds) {}

const ScriptedKey* HeadlessServices::NextKey() {
  if (ahead_.empty()) {
    std::optional<ScriptedKey> next = script_->Next();
    if (!next) return nullptr;
    ahead_.push_back(*next);
  }
  return &ahead_.front();
}

void HeadlessServices::SetShotMoments(std::vector<int64_t> moments) {
  std::sort(moments.begin(), moments.end());
  shot_moments_ = std::move(moments);
}

bool HeadlessServices::OpenDisplay(const Screen& screen, const DisplayDriver& driver) {
  if (screen_) return true;
  screen_ = &screen;
  palette_ = driver.palette;
  return true;
}

// The last picture is the screen as the game leaves it: the moments not reached yet see it.
void HeadlessServices::CloseDisplay() {
  if (!screen_) return;
  FinishShots();
  screen_ = nullptr;
}

void HeadlessServices::TakeShot(const std::string& name) {
  if (shots_dir_.empty() || !screen_) return;
  const std::string path = shots_dir_ + "/" + name;
  if (Result<> written = WritePng(path, shot_rule_, screen_->pixels(), palette_);
      !written && failed_shot_.empty())
    failed_shot_ = CannotWrite(path, written.reason());
}

void HeadlessServices::FinishShots() {
  for (; next_moment_ < shot_moments_.size(); ++next_moment_)
    TakeShot("at-" + std::to_string(shot_moments_[next_moment_]) + ".png");
}

void HeadlessServices::PressKey(const ScriptedKey& key) {
  if (key.at_ms) {
    ahead_.push_front(key);
  } else {
    Press(key);
  }
}

void HeadlessServices::Press(const ScriptedKey& key) {
  if (key.is_break) {
    keys_.Break();
  } else {
    keys_.Press(key.codes);
  }
}

// Time runs from now_ms_ to t: each shot moment in [now, t) sees the picture this wait holds, and
// each timed key due by t is pressed.
void HeadlessServices::AdvanceTo(int64_t t) {
  while (next_moment_ < shot_moments_.size() && shot_moments_[next_moment_] < t) {
    TakeShot("at-" + std::to_string(shot_moments_[next_moment_]) + ".png");
    ++next_moment_;
  }
  now_ms_ = std::max(now_ms_, t);
  for (const ScriptedKey* next = NextKey(); next && next->at_ms && *next->at_ms <= now_ms_;
       next = NextKey()) {
    Press(*next);
    TakeNextKey();
  }
}

uint8_t HeadlessServices::WaitKey() {
  ++wait_count_;
  char name[32];
  std::snprintf(name, sizeof name, "wait-%04d.png", wait_count_);
  TakeShot(name);
  AdvanceTo(now_ms_);
  if (!keys_.Ready()) {
    const ScriptedKey* next = NextKey();
    if (!next) throw ProgramEnd{kKeysUsedUp};
    if (next->at_ms) {
      AdvanceTo(*next->at_ms);
    } else {
      Press(*next);
      TakeNextKey();
    }
  }
  return keys_.TakeKey();
}

void HeadlessServices::LogSwitch(const SpeakerSwitch& s) {
  if (keep_tone_log_) tone_log_.push_back(s);
  if (tone_out_ && !WriteSpeakerSwitch(tone_out_, s)) tone_log_written_ = false;
}

void HeadlessServices::ToneOn(int hertz) { LogSwitch({double(now_ms_), hertz}); }

void HeadlessServices::ToneOff() { LogSwitch({double(now_ms_), 0}); }

void HeadlessServices::PauseMs(int ms) {
  if (keys_.close_requested()) throw CloseRequested{};
  AdvanceTo(now_ms_ + std::max(ms, 0));
}

Date HeadlessServices::ReadDate() {
  time_t t = time_t(start_seconds_ + now_ms_ / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

ClockTime HeadlessServices::ReadClock() {
  time_t t = time_t(start_seconds_ + now_ms_ / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, int(now_ms_ % 1000 / 10)};
}

std::optional<std::string> HeadlessServices::EnvValue(std::string_view name) {
  return LookupEnv(name);
}

}  // namespace kudlen::headless
