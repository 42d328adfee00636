// "Record this game" (web/record_game.js): the game in the page recorded as `kudlen --record`
// records it, with the game's own recorder (recording/recorded_game.h), its lines handed to the
// page as they are written. The moments count on the page's monotonic clock from the whole second
// of the local time at the start, which the recording's clock line names.
#pragma once

#include <cstdint>
#include <string_view>

#include "keyboard/key_press.h"
#include "recording/recorded_game.h"

namespace kudlen::recording {

class PageRecording final : public RecordingSink {
 public:
  // Starts now, from the save file in the current folder (the one the game is about to load).
  void Start();
  // A key the page pressed.
  void Key(const KeyPress& press);
  // The game has ended.
  void End() { recorder_.End(); }

  bool Append(std::string_view text) override;

 private:
  Recorder recorder_{*this};
  double start_ms_ = 0;  // the page's clock at the whole second of the start
};

}  // namespace kudlen::recording
