// The keyboard buffer shared between a backend's own threads (a window's event thread, a signal
// watcher, a terminal's reader), which press keys, break (Ctrl+Break, or Ctrl+C in the terminal)
// and close (the close button, a hang-up, SIGTERM), and the game's thread, which waits on it. The
// buffer's own rules are KeyboardBuffer's; this adds the lock, the waking, and the pauses that a
// close cuts short.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "keyboard/key_codes.h"
#include "keyboard/keyboard_buffer.h"
#include "platform/monotonic_clock.h"

namespace kudlen {

class SharedKeyboard {
 public:
  // From any thread.
  void Press(KeyCodes key);
  void Break();
  // A break from outside the window (Ctrl+C in the terminal): it also cuts a pause short, as a
  // close does, instead of waiting for the next key wait.
  void Interrupt();
  void RequestClose();

  // The game's side. The next code: blocks until there is one (KeyboardBuffer::TakeKey says what
  // a break and a close throw).
  uint8_t WaitKey();
  // Waits until `deadline` or until WaitKey would not block, whichever comes first; true for the
  // latter. Throws nothing.
  bool WaitForKeyUntil(TimePoint deadline);
  // Waits until `deadline`, keys filling the buffer meanwhile; throws CloseRequested when a close
  // arrives first (or has arrived already), and ends the program as a break after an Interrupt.
  // The kernel wakes a sleeper late, by a tenth of a millisecond and more on some machines; so the
  // pause sleeps until a margin before the deadline, learnt from how late the wakeups come, and
  // spins the rest.
  void PauseUntil(TimePoint deadline);

  size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  KeyboardBuffer buffer_;
  bool interrupt_ = false;
  std::chrono::nanoseconds wake_margin_{std::chrono::microseconds(200)};
};

}  // namespace kudlen
