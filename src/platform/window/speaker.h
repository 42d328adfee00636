// The PC speaker through SDL audio. The game switches tones on and off; each switch comes with its
// time on the monotonic clock (the caller's stamp, which may lie behind the clock, but not before
// Earliest()) and is played at that time plus a small fixed latency, so that every tone lasts
// exactly as long as its stamps say, whatever the size of the blocks the audio device asks for.
// While the speaker has been silent long enough for its last edge to be played, the device is
// paused and its thread held still, so that a waiting game costs nothing.
//
// Open and Close belong to the window's thread (with SDL's audio started); everything else to the
// game's thread.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/window/monotonic_clock.h"
#include "platform/window/speaker_cone.h"
#include "speaker/loudness.h"
#include "speaker/square_wave.h"

namespace kudlen::window {

// How the speaker sounds: the clean square wave, or through the PC speaker's small cone.
enum class SpeakerSound { kClean, kCone };

struct SpeakerOptions {
  int volume = kDefaultVolume;  // 0-100
  SpeakerSound sound = SpeakerSound::kClean;
  // The device keeps playing (silence) once started, never paused: for recording the sound in
  // real time through a driver that writes nothing while paused.
  bool keep_running = false;
};

class Speaker {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kBlock = 480;  // 10 ms
  static constexpr auto kLatency = std::chrono::milliseconds(30);
  // A moment is rendered no sooner than this after it has come, so that a switch stamped that far
  // behind the clock still arrives in time to be played at its stamp.
  static constexpr auto kLateness = std::chrono::milliseconds(10);

  explicit Speaker(SpeakerOptions options);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The default output device; fails, with SDL's reason, when there is none.
  Result<> Open();
  void Close();
  bool open() const { return device_ != 0; }

  // The earliest stamp a switch given now can still be played at: later than everything the
  // device may have rendered. The distant past when there is no device.
  TimePoint Earliest() const;
  // The switch at `at`, which is not in the future and not before the switch given last.
  void ToneOn(int hertz, TimePoint at);
  void ToneOff(TimePoint at);
  // The moment to try pausing the device: set while it runs with the speaker off.
  std::optional<TimePoint> IdleAt() const;
  // Pauses the device when everything sent to it has been played; true when paused.
  bool TryIdle();
  // Switches off, waits until everything sent has been played (half a second at most), then
  // pauses the device.
  void Drain();
  // Lets go of the paused device's thread, before the game's thread ends.
  void Release();

 private:
  struct Switch {
    int64_t at_ns;
    int hertz;  // 0: off
  };
  static void Callback(void* self, Uint8* stream, int len);
  void Fill(int16_t* out, int n);
  void Send(int hertz, TimePoint at);

  const SpeakerOptions options_;
  const float amplitude_;
  SDL_AudioDeviceID device_ = 0;

  // The game's thread only.
  bool idle_ = false;  // paused and its thread held by SDL_LockAudioDevice
  bool sounding_ = false;
  TimePoint last_switch_{};
  TimePoint retry_at_{};

  // Shared with the audio thread.
  std::mutex mutex_;
  std::vector<Switch> queue_;
  uint64_t sent_ = 0;
  uint64_t taken_ = 0;
  bool quiet_ = true;
  bool reanchor_ = true;
  // The clock time up to which the device may have rendered, in stamps (nanoseconds).
  std::atomic<int64_t> rendered_until_ns_{0};

  // The audio thread only.
  SquareWave wave_{kRate};
  SpeakerCone cone_{kRate};
  std::vector<Switch> taken_switches_;
  std::vector<float> block_;
  int64_t anchor_ns_ = 0;  // the clock time of sample anchor_sample_
  int64_t anchor_sample_ = 0;
};

}  // namespace kudlen::window
