// The keyboard buffer between a front end, which presses keys into it, and the game, which reads
// them. Like the PC's it holds 15 keys and drops a key pressed while it is full; an extended key
// takes one place and gives its two codes one after the other. It also carries the two ends that
// come from outside the game: a break (Ctrl+Break) and a close (the window's close button).
// It is not thread-safe: a front end that presses keys from another thread guards it itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "keyboard/key_codes.h"

namespace kudlen {

class KeyboardBuffer {
 public:
  static constexpr size_t kSize = 15;

  // False when the buffer is full and the key is dropped.
  bool Press(KeyCodes key);
  void Break();
  void RequestClose();

  // True when TakeKey gives a code or ends the program at once.
  bool Ready() const { return !queue_.empty() || second_ || break_ || close_; }
  // The next code, once Ready(). A close throws CloseRequested (and stays, for every later
  // read). A break drops the waiting keys and throws ProgramEnd{255} with "^C" and a line break
  // for the text screen. Otherwise the second code of the extended key read last, or the next
  // key's first code.
  uint8_t TakeKey();

  bool close_requested() const { return close_; }
  size_t waiting() const { return queue_.size(); }

 private:
  std::deque<KeyCodes> queue_;
  std::optional<uint8_t> second_;  // the second code of the extended key read last
  bool break_ = false;
  bool close_ = false;
};

}  // namespace kudlen
