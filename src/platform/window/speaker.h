// The PC speaker through SDL audio. The game switches tones on and off; each switch is stamped on
// the monotonic clock where the game makes it and played at that moment plus a small fixed
// latency, so that every tone lasts exactly as long as the game let it, whatever the size of the
// blocks the audio device asks for. While the speaker has been silent long enough for its last
// edge to be played, the device is paused and its thread held still, so that a waiting game costs
// nothing.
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

#include "platform/window/monotonic_clock.h"
#include "platform/window/square_wave.h"

namespace kudlen::window {

class Speaker {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kBlock = 480;  // 10 ms
  static constexpr auto kLatency = std::chrono::milliseconds(20);

  // volume 0-100.
  explicit Speaker(int volume);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The default output device; false (and why) when there is none.
  bool Open(std::string* error);
  void Close();
  bool open() const { return device_ != 0; }

  // Stamp the switch on the clock and give the stamp.
  TimePoint ToneOn(int hertz);
  TimePoint ToneOff();
  // The moment to try pausing the device: set while it runs with the speaker off.
  std::optional<TimePoint> IdleAt() const;
  // Pauses the device when everything sent to it has been played; true when paused.
  bool TryIdle();
  // Waits until everything sent has been played (half a second at most), then pauses the device.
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
  TimePoint Send(int hertz);

  float amplitude_;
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

  // The audio thread only.
  SquareWave wave_{kRate};
  std::vector<Switch> taken_switches_;
  std::vector<float> block_;
  int64_t anchor_ns_ = 0;  // the clock time of sample anchor_sample_
  int64_t anchor_sample_ = 0;
};

}  // namespace kudlen::window
