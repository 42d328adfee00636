// What the game writes on its screen, as lines for a screen reader: every text as it is drawn
// (the greeting, the help page, the ending's cause), except the panel's. The panel's fixed labels
// are left out, and its status line is one line of its four numbers, given only when one of them
// has changed. The picture stays the game's own; this only follows the texts it draws.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kudlen::page {

class ScreenText {
 public:
  using Say = std::function<void(std::string_view line)>;
  explicit ScreenText(Say say) : say_(std::move(say)) {}

  // A text the game drew at (x, y): Screen's text listener.
  void Drawn(int x, int y, std::string_view text);

 private:
  Say say_;
  std::vector<std::string> status_parts_;  // the status line's texts drawn so far, in order
  std::string last_status_;                // the last status line said
};

}  // namespace kudlen::page
