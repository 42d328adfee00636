#include "platform/window/keyboard_buffer.h"

#include <algorithm>
#include <cstdio>

#include "base/program_end.h"

namespace kudlen::window {

void KeyboardBuffer::Press(KeyPress key) {
  if (key.kind != KeyPress::kCodes) return;
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kSize) return;
    queue_.push_back(key);
  }
  changed_.notify_all();
}

void KeyboardBuffer::Break() {
  {
    std::lock_guard lock(mutex_);
    break_ = true;
  }
  changed_.notify_all();
}

void KeyboardBuffer::RequestClose() {
  {
    std::lock_guard lock(mutex_);
    close_ = true;
  }
  changed_.notify_all();
}

uint8_t KeyboardBuffer::WaitKey() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return Ready(); });
  if (close_) throw CloseRequested{};
  if (break_) {
    queue_.clear();
    second_.reset();
    break_ = false;
    lock.unlock();
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
    throw ProgramEnd{255};
  }
  if (second_) {
    const uint8_t code = *second_;
    second_.reset();
    return code;
  }
  const KeyPress key = queue_.front();
  queue_.pop_front();
  if (key.code == 0) second_ = key.second;
  return key.code;
}

bool KeyboardBuffer::WaitForKeyUntil(TimePoint deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] { return Ready(); });
}

void KeyboardBuffer::PauseUntil(TimePoint deadline) {
  using std::chrono::microseconds;
  std::unique_lock lock(mutex_);
  // A long pause can afford to spin a little longer: 0.2 % of it, up to 2 ms, against the rarer,
  // later wakeups.
  const TimePoint now = Now();
  const auto margin = std::max<std::chrono::nanoseconds>(
      wake_margin_, std::min<std::chrono::nanoseconds>(microseconds(2000), (deadline - now) / 500));
  const TimePoint wake = deadline - margin;
  const bool sleeps = wake > now;
  if (changed_.wait_until(lock, wake, [this] { return close_; })) throw CloseRequested{};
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

size_t KeyboardBuffer::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace kudlen::window
