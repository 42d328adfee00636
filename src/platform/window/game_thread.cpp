// The window build's services, the game's thread's side: every Services call, the pauses'
// timeline, the pictures and speaker switches handed to the window's thread, the speaker log.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/environment.h"
#include "files/local_time.h"
#include "platform/window/window_services.h"
#include "speaker/speaker_log.h"

namespace kudlen::window {

namespace {
PauseTimeline::Moment MomentOf(TimePoint t) { return t.time_since_epoch(); }
TimePoint TimePointOf(PauseTimeline::Moment m) {
  return TimePoint(std::chrono::duration_cast<Clock::duration>(m));
}
}  // namespace

void WindowServices::Post(unsigned request) {
  std::lock_guard lock(mutex_);
  requests_ |= request;
  if (events_running_) {
    if (!wake_sent_) {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      wake_sent_ = SDL_PushEvent(&wake) == 1;
    }
  } else {
    window_wake_.notify_all();
  }
}

// The speaker is opened by the window's thread once the first picture is on the screen: finding
// the sound device can take a tenth of a second and more (on a machine without one, every driver
// is tried), and the first picture need not wait for it. The game waits for it at its first pause
// or wait for a key, which asks for it in case no picture came first; a switch before that never
// waits (SpeakerReady) but is queued, and given to the speaker here, no sooner than the speaker
// can still play it.
void WindowServices::AwaitSpeaker() {
  if (speaker_awaited_) return;
  Post(kSpeaker);
  {
    std::unique_lock lock(mutex_);
    game_wake_.wait(lock, [this] { return speaker_ready_; });
  }
  speaker_awaited_ = true;
  TimePoint last = TimePoint::min();
  for (const QueuedSwitch& s : queued_switches_) {
    last = std::max({s.at, speaker_.Earliest(), last});
    s.hertz ? speaker_.ToneOn(s.hertz, last) : speaker_.ToneOff(last);
  }
  queued_switches_.clear();
}

// Whether a switch may go to the speaker now: once it is open (or known to be missing), never
// waiting for it.
bool WindowServices::SpeakerReady() {
  if (speaker_awaited_) return true;
  {
    std::lock_guard lock(mutex_);
    if (!speaker_ready_) return false;
  }
  AwaitSpeaker();  // ready: gives the queued switches and returns at once
  return true;
}

bool WindowServices::OpenDisplay(const Screen& screen, const DisplayDriver& driver) {
  if (display_open_) return true;
  screen_ = &screen;
  published_ = ~uint64_t(0);  // the whole screen is new to the window
  std::unique_lock lock(mutex_);
  palette_ = driver.palette;
  open_answered_ = false;
  requests_ |= kOpen;
  window_wake_.notify_all();
  game_wake_.wait(lock, [this] { return open_answered_; });
  display_open_ = open_ok_;
  timeline_.StartAt(MomentOf(Now()));
  speaker_awaited_ = !display_open_;
  if (display_open_) {
    frame_interval_ = FrameInterval(refresh_hz_);
    window_closed_ = false;
  }
  return display_open_;
}

void WindowServices::CloseDisplay() {
  if (!display_open_) return;
  display_open_ = false;
  AwaitSpeaker();
  speaker_.Drain();
  speaker_.Release();
  Post(kClose);
  std::unique_lock lock(mutex_);
  game_wake_.wait(lock, [this] { return window_closed_; });
}

void WindowServices::FinishGame() {
  AwaitSpeaker();
  speaker_.Drain();
  speaker_.Release();
  FlushToneLog();
}

void WindowServices::Publish(bool waiting) {
  if (!display_open_ || screen_->generation() == published_) return;
  // Between waits, only a run of drawing longer than a display frame gets a picture of its own.
  const TimePoint now = Now();
  if (!waiting && now - std::max(last_publish_, last_wait_end_) < frame_interval_) return;
  const Screen::Rows band = screen_->ChangedSince(published_);
  {
    std::lock_guard lock(mutex_);
    // The rows drawn on since, and those the buffer missed while the window showed it.
    const Screen::Rows rows = Join(band, handed_missing_);
    std::memcpy(handed_->data() + size_t(rows.y0) * Screen::kWidth,
                screen_->pixels().data() + size_t(rows.y0) * Screen::kWidth,
                size_t(rows.y1 - rows.y0) * Screen::kWidth);
    handed_missing_ = {};
    handed_band_ = Join(handed_band_, band);
    handed_new_ = true;
    ++handed_count_;
  }
  published_ = screen_->generation();
  last_publish_ = now;
  Post(kFrame);
}

void WindowServices::LogSwitch(TimePoint at, int hertz) {
  if (!tone_log_) return;
  WriteSpeakerSwitch(tone_log_, {MillisecondsBetween(start_, at), hertz});
}

// The pauses' timeline (platform/pause_timeline.h) on the monotonic clock. Only where the
// speaker has already played past the timeline's point does it move on to the earliest moment left.
std::optional<PauseTimeline::Moment> WindowServices::SpeakerEarliest() const {
  // The speaker belongs to the window's thread until it is awaited.
  if (!speaker_awaited_) return std::nullopt;
  return MomentOf(speaker_.Earliest());
}

void WindowServices::Announce(GameState state) {
  {
    std::lock_guard lock(mutex_);
    state_ = state;
  }
  Post(kFrame);  // the window's thread wakes and shows it
}

uint8_t WindowServices::WaitKey() {
  {
    std::lock_guard lock(mutex_);
    in_key_wait_ = true;
  }
  Publish(true);
  FlushToneLog();
  AwaitSpeaker();
  // A key that was waiting keeps the game on its timeline; one waited for starts it anew (also one
  // that came while the speaker was let go).
  const bool waiting = keys_.WaitForKeyUntil(Now());
  while (std::optional<TimePoint> idle = speaker_.IdleAt()) {
    if (keys_.WaitForKeyUntil(*idle)) break;
    speaker_.TryIdle();
  }
  uint8_t code;
  try {
    code = keys_.WaitKey();
  } catch (...) {
    std::lock_guard lock(mutex_);
    in_key_wait_ = false;
    throw;
  }
  {
    std::lock_guard lock(mutex_);
    in_key_wait_ = false;
  }
  last_wait_end_ = Now();
  timeline_.KeyTaken(MomentOf(last_wait_end_), waiting, SpeakerEarliest());
  return code;
}

void WindowServices::PauseMs(int ms) {
  // The deadline is fixed first, on the timeline: a pause that follows a late wakeup is shorter by
  // as much, so that the game's time keeps its pace. Handing over the picture and looking after
  // the speaker happen inside the pause, never after it.
  AwaitSpeaker();
  const TimePoint deadline = TimePointOf(timeline_.Pause(ms, MomentOf(Now()), SpeakerEarliest()));
  Publish(true);
  for (std::optional<TimePoint> idle = speaker_.IdleAt(); idle && *idle < deadline;
       idle = speaker_.IdleAt()) {
    keys_.PauseUntil(*idle);
    speaker_.TryIdle();
  }
  keys_.PauseUntil(deadline);
  last_wait_end_ = Now();
}

// The picture is handed over before a tone starts and after it stops, never inside it, and
// outside the timeline.
void WindowServices::ToneOn(int hertz) {
  const bool ready = SpeakerReady();
  const TimePoint at = TimePointOf(timeline_.Switch(MomentOf(Now()), SpeakerEarliest()));
  Publish(false);
  if (ready) {
    speaker_.ToneOn(hertz, at);
  } else {
    queued_switches_.push_back({at, std::max(hertz, 1)});
  }
  LogSwitch(at, hertz);
}

void WindowServices::ToneOff() {
  const bool ready = SpeakerReady();
  const TimePoint at = TimePointOf(timeline_.Switch(MomentOf(Now()), SpeakerEarliest()));
  if (ready) {
    speaker_.ToneOff(at);
  } else {
    queued_switches_.push_back({at, 0});
  }
  LogSwitch(at, 0);
  Publish(false);
}

Date WindowServices::ReadDate() { return LocalDate(); }

ClockTime WindowServices::ReadClock() { return LocalClock(); }

std::optional<std::string> WindowServices::EnvValue(std::string_view name) {
  return LookupEnv(name);
}

// At a write error the log is given up: its file is then not completed, and the caller, which
// completes it, tells why.
void WindowServices::FlushToneLog() {
  if (!tone_log_ || (std::fflush(tone_log_) == 0 && !std::ferror(tone_log_))) return;
  tone_log_ = nullptr;
}

}  // namespace kudlen::window
