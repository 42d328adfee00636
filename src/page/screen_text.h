// What the game writes on its screen, as lines for a screen reader: every text as it is drawn
// (the greeting, the help page, the ending's cause), except the panel's. The panel's fixed labels
// are left out, and its status line is one line of its four numbers, given only when one of them
// has changed; given the screen, the selected action's label is said when the selection has
// moved. The picture stays the game's own; this only follows the texts it draws.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace kudlen::page {

class ScreenText {
 public:
  using Say = std::function<void(std::string_view line)>;
  // With `screen`, the one the texts are drawn on, a moved selection is said too.
  explicit ScreenText(Say say, const Screen* screen = nullptr)
      : say_(std::move(say)), screen_(screen) {}

  // Told when the help page comes up (true) and when the panel is drawn again after it (false).
  void OnHelpPage(std::function<void(bool shown)> listener) { help_ = std::move(listener); }

  // A text the game drew at (x, y): Screen's text listener.
  void Drawn(int x, int y, std::string_view text);

 private:
  void StatusLineDrawn();

  Say say_;
  const Screen* screen_;
  std::function<void(bool)> help_;
  bool help_shown_ = false;
  int selection_ = 0;                      // the selection last seen, 0 before the first panel
  std::vector<std::string> status_parts_;  // the status line's texts drawn so far, in order
  std::string last_status_;                // the last status line said
};

// The help page's texts as paragraphs for a page to show in its own type: the title, then each
// run of lines that follow each other on the screen (a heading beside its paragraph's first line
// included), joined by spaces, one paragraph a line. The texts are the game's own, as drawn.
std::string HelpPageParagraphs();

}  // namespace kudlen::page
