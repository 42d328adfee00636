// The keys of a terminal in raw mode, made into the PC's codes: the bytes a key sends (a
// character, or an escape sequence for the arrows and function keys) are found in a table and
// their codes taken from the PC keyboard's (keyboard/pc_keyboard.h). Esc sends the byte that also
// starts every sequence: a lone one is Esc only once no byte follows it soon (kEscapeWaitMs).
// Ctrl+C (byte 3) is the break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/key_press.h"

namespace kudlen::terminal {

class KeyReader {
 public:
  // How long a lone Esc waits for the rest of a sequence: a terminal sends a key's sequence in one
  // write, and even a slow link keeps it within one packet.
  static constexpr int kEscapeWaitMs = 40;

  // The keys `bytes` complete, in order (each of kind kCodes or kBreak); the start of a sequence
  // stays for the next bytes.
  std::vector<KeyPress> Feed(std::string_view bytes);
  // No byte came for kEscapeWaitMs: a lone Esc is Esc, an unknown or cut sequence is dropped.
  std::vector<KeyPress> Flush();
  // Bytes wait to be told apart (Flush is due once no more come).
  bool pending() const { return !held_.empty(); }

 private:
  std::string held_;
};

}  // namespace kudlen::terminal
