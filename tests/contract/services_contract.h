// The Services contract (platform/services.h) as one table of promises, run in order against a
// backend. Each backend's harness gives what the interface itself does not: a key pressed and a
// close asked from outside the game, its clock and its speaker log. The same table runs against
// the headless backend (a unit test), the window's under Xvfb (tests/services_contract_test.sh)
// and the web's in headless Chromium (tests/web/contract_test.mjs).
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "keyboard/key_codes.h"
#include "platform/services.h"
#include "speaker/speaker_log.h"

namespace kudlen::contract {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual Services& io() = 0;
  // A key pressed by the player now, as the backend takes keys (a key event, a page's keydown, a
  // terminal's bytes): a small letter or F1, or Ctrl+Break. Returns once the key is the backend's:
  // the next WaitKey gives it (after the keys pressed before it), whether the backend reads keys as
  // they come (a window's thread) or only when the game waits (a page, a terminal).
  virtual void Press(KeyCodes key) = 0;
  virtual void PressBreak() = 0;
  // The same, `ms` from now, while the game waits for it (returns at once); and the moment on
  // NowMs's clock the last key was pressed.
  virtual void PressLater(KeyCodes key, int ms) = 0;
  virtual double LastPressMs() = 0;
  // The window closed, the tab going away; and the same `ms` from now, while the game pauses
  // (returns at once).
  virtual void RequestClose() = 0;
  virtual void RequestCloseLater(int ms) = 0;
  // The game's thread busy for `ms` outside any wait, as it is while it draws: the backend's clock
  // moves on, and no call of the backend's is made.
  virtual void Busy(int ms) = 0;
  // The clock the backend's pauses run on, in milliseconds from any origin.
  virtual double NowMs() = 0;
  // Every speaker switch so far, stamped in milliseconds since the backend's start. A harness may
  // take a key wait of its own for it (the window writes its log out at key waits).
  virtual std::vector<SpeakerSwitch> SpeakerLog() = 0;
};

struct Promise {
  const char* name;
  // "" when kept, else what broke.
  std::string (*check)(Backend& backend);
};

// The promises, in the order they run: a display opened first, a close last.
std::span<const Promise> Promises();

// Runs the promises in order, writing "kept NAME" or "BROKEN NAME: WHY" a line to `out`, and last
// "contract: K of N promises kept". When the display does not open, writes "no display: WHY"
// instead and runs no other promise. Gives 0 when every promise ran and was kept, or the display
// did not open and said why; else 1.
int RunContract(Backend& backend, std::FILE* out);

}  // namespace kudlen::contract
