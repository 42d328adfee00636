#include "platform/window/speaker.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

namespace kudlen::window {
namespace {

int64_t Ns(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// How long after the last switch the device is first tried for pausing, and then again.
constexpr auto kSettle = Speaker::kLatency + std::chrono::milliseconds(30);
constexpr auto kRetry = std::chrono::milliseconds(20);
constexpr auto kGiveUp = std::chrono::milliseconds(500);
constexpr auto kRecordingGiveUp = std::chrono::seconds(10);

}  // namespace

Speaker::Speaker(SpeakerOptions options)
    : options_(options), amplitude_(Loudness(options.volume)) {}

Speaker::~Speaker() { Close(); }

Result<> Speaker::Open() {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBlock;
  want.callback = &Speaker::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return Failure{SDL_GetError()};
  block_.resize(kBlock);
  // Opened paused, until the first tone; or playing from now on.
  if (options_.keep_running) SDL_PauseAudioDevice(device_, 0);
  return {};
}

void Speaker::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void Speaker::Send(int hertz, TimePoint at) {
  if (device_ == 0 || (idle_ && hertz == 0)) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({Ns(at), hertz});
    ++sent_;
    if (idle_) {
      // Played again from a new anchor, a latency behind the clock when the device next asks.
      reanchor_ = true;
      rendered_until_ns_ = Ns(Now() - kLatency);
    }
  }
  last_switch_ = at;
  sounding_ = hertz != 0;
  if (idle_ && hertz != 0) {
    SDL_PauseAudioDevice(device_, 0);
    SDL_UnlockAudioDevice(device_);
    idle_ = false;
  }
}

TimePoint Speaker::Earliest() const {
  if (device_ == 0) return TimePoint::min();
  // While paused the device starts again a latency behind the clock; while running it may be
  // rendering its next block right now.
  const int64_t until = idle_ ? Ns(Now() - kLatency) : rendered_until_ns_.load();
  return TimePoint(std::chrono::nanoseconds(until)) +
         std::chrono::nanoseconds(1000000000LL * kBlock / kRate);
}

void Speaker::ToneOn(int hertz, TimePoint at) { Send(std::max(hertz, 1), at); }
void Speaker::ToneOff(TimePoint at) { Send(0, at); }

std::optional<TimePoint> Speaker::IdleAt() const {
  if (device_ == 0 || idle_ || sounding_ || options_.keep_running) return std::nullopt;
  return std::max(last_switch_ + kSettle, retry_at_);
}

bool Speaker::TryIdle() {
  if (device_ == 0 || idle_) return idle_;
  bool played;
  {
    std::lock_guard lock(mutex_);
    played = !sounding_ && taken_ == sent_ && quiet_;
  }
  // A device that never gets the speaker's last edge played (a stuck one) is paused all the same
  // after half a second of tries, so that waiting for a key does not turn into polling; one kept
  // running for a recording may be far behind the clock, and gets longer.
  const auto give_up = options_.keep_running ? kRecordingGiveUp : kGiveUp;
  if (!played && Now() - last_switch_ < give_up) {
    retry_at_ = Now() + kRetry;
    return false;
  }
  // Only this thread sends switches, so nothing new can arrive between the test and the pause.
  SDL_LockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 1);
  idle_ = true;
  return true;
}

void Speaker::Drain() {
  if (device_ == 0) return;
  if (sounding_) ToneOff(std::max(last_switch_, Earliest()));
  while (!TryIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void Speaker::Release() {
  if (device_ == 0 || !idle_) return;
  SDL_UnlockAudioDevice(device_);
  idle_ = false;
}

void Speaker::Callback(void* self, Uint8* stream, int len) {
  static_cast<Speaker*>(self)->Fill(reinterpret_cast<int16_t*>(stream), len / 2);
}

void Speaker::Fill(int16_t* out, int n) {
  const int64_t start = wave_.rendered();
  {
    std::lock_guard lock(mutex_);
    const int64_t now = Ns(Now());
    if (reanchor_) {
      anchor_ns_ = now - std::chrono::nanoseconds(kLatency).count();
      anchor_sample_ = start;
      reanchor_ = false;
    }
    // Never play a moment for which a switch may still arrive: a device that asks for blocks
    // faster than they play would otherwise run ahead of switches still to be made.
    const int64_t ready_ns = now - std::chrono::nanoseconds(kLateness).count();
    const int64_t end_ns = anchor_ns_ + (start + n - anchor_sample_) * 1000000000LL / kRate;
    if (end_ns > ready_ns) anchor_ns_ -= end_ns - ready_ns;
    rendered_until_ns_ = std::min(end_ns, ready_ns);
    taken_switches_.clear();
    std::swap(taken_switches_, queue_);
  }
  for (const Switch& s : taken_switches_) {
    const double at = anchor_sample_ + double(s.at_ns - anchor_ns_) * kRate / 1e9;
    if (s.hertz) {
      wave_.ToneOn(at, s.hertz);
    } else {
      wave_.ToneOff(at);
    }
  }
  if (int(block_.size()) < n) block_.resize(n);
  wave_.Render(block_.data(), n, amplitude_);
  if (options_.sound == SpeakerSound::kCone) cone_.Filter(block_.data(), n);
  for (int i = 0; i < n; ++i) out[i] = int16_t(std::clamp(block_[i], -1.0f, 1.0f) * 32767.0f);
  std::lock_guard lock(mutex_);
  taken_ += taken_switches_.size();
  quiet_ = wave_.quiet() && (options_.sound != SpeakerSound::kCone || cone_.settled());
  if (quiet_) cone_.Reset();
}

}  // namespace kudlen::window
