// The keyboard buffer between the window, which presses keys into it, and the game, which waits
// on it. Like the PC's it holds 15 keys and drops a key pressed while it is full. It also carries
// the two ends that arrive from outside the game: a break (Ctrl+Break, or Ctrl+C in the terminal)
// and a close (the window's close button, or SIGTERM).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/window/keymap.h"
#include "platform/window/monotonic_clock.h"

namespace kudlen::window {

class KeyboardBuffer {
 public:
  static constexpr size_t kSize = 15;

  // From any thread.
  void Press(KeyPress key);  // a key with codes
  void Break();
  void RequestClose();

  // The game's side. The next code: blocks until there is one. After a break, drops the waiting
  // keys, writes "^C" and a line break to standard output and throws ProgramEnd{255}. After a
  // close, throws CloseRequested.
  uint8_t WaitKey();
  // Waits until `deadline` or until WaitKey would not block, whichever comes first; true for the
  // latter. Throws nothing.
  bool WaitForKeyUntil(TimePoint deadline);
  // Waits until `deadline`, keys filling the buffer meanwhile; throws CloseRequested when a close
  // arrives first (or has arrived already). The kernel wakes a sleeper late, by a tenth of a
  // millisecond and more on some machines; so the pause sleeps until a margin before the deadline,
  // learnt from how late the wakeups come, and spins the rest.
  void PauseUntil(TimePoint deadline);

  size_t waiting() const;

 private:
  bool Ready() const { return !queue_.empty() || second_ || break_ || close_; }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<KeyPress> queue_;
  std::optional<uint8_t> second_;  // the second code of the extended key read last
  bool break_ = false;
  bool close_ = false;
  std::chrono::nanoseconds wake_margin_{std::chrono::microseconds(200)};
};

}  // namespace kudlen::window
