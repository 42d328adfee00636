/*
 * Runs the game on a virtual millisecond clock that only AdvanceTo moves, called from key waits,
 * pauses and Spend. On the way AdvanceTo first writes the shots that fall due, then presses the
 * timed keys that do. WaitKey takes an untimed key from the script only when the buffer has
 * nothing ready. Speaker switches are stamped on the same timeline that pauses and key waits move,
 * so their log agrees with the pauses' deadlines.
 */
#include "platform/headless/headless_services.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "base/program_end.h"
#include "files/environment.h"
#include "files/png_file.h"

namespace kudlen::headless {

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

// script_ is read from owned_script_, which the class declares first and so is already built here.
HeadlessServices::HeadlessServices(std::vector<ScriptedKey> keys, int64_t start_seconds)
    : owned_script_(std::make_unique<KeyList>(std::move(keys))),
      script_(owned_script_.get()),
      start_seconds_(start_seconds) {}

HeadlessServices::HeadlessServices(KeySource& keys, int64_t start_seconds)
    : script_(&keys), start_seconds_(start_seconds) {}

// The pointer is to the front of ahead_ and holds until TakeNextKey pops it. The source is read
// only when ahead_ is empty.
const ScriptedKey* HeadlessServices::NextKey() {
  if (ahead_.empty()) {
    std::optional<ScriptedKey> next = script_->Next();
    if (!next) return nullptr;
    ahead_.push_back(*next);
  }
  return &ahead_.front();
}

void HeadlessServices::SetShotMoments(std::vector<int64_t> moments) {
  // AdvanceTo walks the moments with one index and stops at the first not yet passed, so they must
  // be in order.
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
  // Comes before screen_ is cleared: without a screen TakeShot writes nothing, yet the moments
  // would be used up.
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
// each timed key due by t is pressed. A close due by t stops the clock there.
void HeadlessServices::AdvanceTo(int64_t t) {
  if (close_at_ms_ && *close_at_ms_ <= t) {
    t = std::max(now_ms_, *close_at_ms_);
    close_at_ms_.reset();
    keys_.RequestClose();
  }
  // Strictly before t: a wait from 1000 to 1500 shoots moment 1000 and leaves 1500 for the picture
  // drawn next.
  while (next_moment_ < shot_moments_.size() && shot_moments_[next_moment_] < t) {
    TakeShot("at-" + std::to_string(shot_moments_[next_moment_]) + ".png");
    ++next_moment_;
  }
  now_ms_ = std::max(now_ms_, t);
  // Stops at the first key without a time, so a timed key behind it waits until WaitKey has taken
  // that one.
  for (const ScriptedKey* next = NextKey(); next && next->at_ms && *next->at_ms <= now_ms_;
       next = NextKey()) {
    Press(*next);
    TakeNextKey();
  }
}

uint8_t HeadlessServices::WaitKey() {
  if (on_wait_) on_wait_(kKeyWait);
  ++wait_count_;
  char name[32];
  std::snprintf(name, sizeof name, "wait-%04d.png", wait_count_);
  TakeShot(name);
  // Presses the timed keys already due, so that they count as waiting and do not start the
  // timeline anew.
  AdvanceTo(now_ms_);
  const bool waiting = keys_.Ready();
  if (!waiting) {
    const ScriptedKey* next = NextKey();
    if (!next) throw ProgramEnd{kKeysUsedUp};
    if (next->at_ms) {
      AdvanceTo(*next->at_ms);
    } else {
      Press(*next);
      TakeNextKey();
    }
  }
  const uint8_t code = keys_.TakeKey();
  timeline_.KeyTaken(Moment(now_ms_), waiting);
  return code;
}

void HeadlessServices::LogSwitch(const SpeakerSwitch& s) {
  if (keep_tone_log_) tone_log_.push_back(s);
  if (tone_out_ && !WriteSpeakerSwitch(tone_out_, s)) tone_log_written_ = false;
}

void HeadlessServices::ToneOn(int hertz) { LogSwitch({MsOfMoment(Stamp()), hertz}); }

void HeadlessServices::ToneOff() { LogSwitch({MsOfMoment(Stamp()), 0}); }

PauseTimeline::Moment HeadlessServices::Stamp() { return timeline_.Switch(Moment(now_ms_)); }

// The virtual host sleeps until the deadline, `wake_late_ms_` late, and stops at a close.
void HeadlessServices::PauseMs(int ms) {
  if (on_wait_) on_wait_(ms);
  if (keys_.close_requested()) throw CloseRequested{};
  const auto deadline =
      std::chrono::duration_cast<std::chrono::milliseconds>(timeline_.Pause(ms, Moment(now_ms_)));
  // With the timeline at 990 and the clock at 1000, a 50 ms pause ends at 1040. A deadline already
  // passed never turns the clock back.
  AdvanceTo(std::max(now_ms_, deadline.count() + (ms > 0 ? wake_late_ms_ : 0)));
  if (keys_.close_requested()) throw CloseRequested{};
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
  // At now_ms_ 12345 the hundredths are 345 / 10 = 34.
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, int(now_ms_ % 1000 / 10)};
}

std::optional<std::string> HeadlessServices::EnvValue(std::string_view name) {
  return LookupEnv(name);
}

}  // namespace kudlen::headless
