/*
 * Queues whole key presses and hands them out code by code; a close comes before a break, and both
 * before waiting codes.
 */
#include "keyboard/keyboard_buffer.h"

#include "base/program_end.h"

namespace kudlen {

bool KeyboardBuffer::Press(KeyCodes key) {
  if (queue_.size() >= kSize) return false;
  queue_.push_back(key);
  return true;
}

void KeyboardBuffer::Break() { break_ = true; }

void KeyboardBuffer::RequestClose() { close_ = true; }

uint8_t KeyboardBuffer::TakeKey() {
  if (close_) throw CloseRequested{};
  if (break_) {
    queue_.clear();
    // Otherwise the next read would give the rest of a key from before the break.
    second_.reset();
    break_ = false;
    throw ProgramEnd{kExitBreak, "^C\n"};
  }
  if (second_) {
    const uint8_t code = *second_;
    second_.reset();
    return code;
  }
  const KeyCodes key = queue_.front();
  queue_.pop_front();
  if (key.code == 0) second_ = key.second;
  return key.code;
}

}  // namespace kudlen
