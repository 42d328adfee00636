#include "platform/shared_keyboard.h"

#include <algorithm>

#include "base/program_end.h"

namespace kudlen {

void SharedKeyboard::Press(KeyCodes key) {
  {
    std::lock_guard lock(mutex_);
    if (!buffer_.Press(key)) return;
  }
  changed_.notify_all();
}

void SharedKeyboard::Break() {
  {
    std::lock_guard lock(mutex_);
    buffer_.Break();
  }
  changed_.notify_all();
}

void SharedKeyboard::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    buffer_.Break();
    interrupt_ = true;
  }
  changed_.notify_all();
}

void SharedKeyboard::RequestClose() {
  {
    std::lock_guard lock(mutex_);
    buffer_.RequestClose();
  }
  changed_.notify_all();
}

uint8_t SharedKeyboard::WaitKey() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return buffer_.Ready(); });
  return buffer_.TakeKey();
}

bool SharedKeyboard::WaitForKeyUntil(TimePoint deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] { return buffer_.Ready(); });
}

void SharedKeyboard::PauseUntil(TimePoint deadline) {
  using std::chrono::microseconds;
  std::unique_lock lock(mutex_);
  // A long pause can afford to spin a little longer: 0.2 % of it, up to 2 ms, against the rarer,
  // later wakeups.
  const TimePoint now = Now();
  const auto margin = std::max<std::chrono::nanoseconds>(
      wake_margin_, std::min<std::chrono::nanoseconds>(microseconds(2000), (deadline - now) / 500));
  const TimePoint wake = deadline - margin;
  const bool sleeps = wake > now;
  if (changed_.wait_until(lock, wake, [this] { return buffer_.close_requested() || interrupt_; })) {
    interrupt_ = false;
    buffer_.TakeKey();  // throws: the close, or the break the interrupt pressed
  }
  lock.unlock();
  const TimePoint woke = Now();
  if (sleeps && woke > wake) {
    // Follow the lateness of the wakeups, keeping a little in hand: quickly up, slowly down.
    const auto wanted = std::clamp<std::chrono::nanoseconds>(woke - wake + microseconds(50),
                                                             microseconds(50), microseconds(2000));
    wake_margin_ += (wanted - wake_margin_) / (wanted > wake_margin_ ? 2 : 16);
  }
  while (Now() < deadline) {
    // Spinning: the last stretch is shorter than the kernel's own lateness.
  }
}

size_t SharedKeyboard::waiting() const {
  std::lock_guard lock(mutex_);
  return buffer_.waiting();
}

}  // namespace kudlen
