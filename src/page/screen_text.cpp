#include "page/screen_text.h"

#include <algorithm>

#include "driver/screens.h"

namespace kudlen::page {
namespace {

bool Among(std::span<const scene::Text> texts, int x, int y, std::string_view text) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const scene::Text& t) { return t.x == x && t.y == y && t.text == text; });
}

// Without the spaces around it, and with the game's grave accent read as the apostrophe it
// stands for ("HE`LL").
std::string Spoken(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::string line(text.substr(first, text.find_last_not_of(' ') - first + 1));
  std::replace(line.begin(), line.end(), '`', '\'');
  return line;
}

}  // namespace

void ScreenText::StatusLineDrawn() {
  if (help_shown_ && help_) help_(false);
  help_shown_ = false;
  if (!screen_) return;
  const int shown = ShownSelection(*screen_);
  if (selection_ != 0 && shown != 0 && shown != selection_)
    say_(Spoken(ActionLabels()[shown - 1].text));
  selection_ = shown;
}

void ScreenText::Drawn(int x, int y, std::string_view text) {
  const std::span<const StatusGroup> groups = StatusLine();
  if (y == kStatusY) {
    // Each group's label, number and unit in turn; the line is whole with the last unit.
    if (x == groups.front().label_x) status_parts_.clear();
    status_parts_.emplace_back(Spoken(text));
    if (x != groups.back().unit_x || status_parts_.size() != 3 * groups.size()) return;
    std::string line;
    for (size_t g = 0; g < groups.size(); ++g) {
      line += g ? ", " : "";
      for (size_t i = 0; i < 3; ++i) line += (i ? " " : "") + status_parts_[3 * g + i];
    }
    status_parts_.clear();
    if (line != last_status_) {
      last_status_ = line;
      say_(line);
    }
    StatusLineDrawn();
    return;
  }
  if (Among(HelpTitle(), x, y, text)) {
    help_shown_ = true;
    if (help_) help_(true);
  }
  if (Among(ActionLabels(), x, y, text) || Among(KeyButtonTexts(), x, y, text)) return;
  const std::string line = Spoken(text);
  if (!line.empty()) say_(line);
}

std::string HelpPageParagraphs() {
  std::string text;
  for (const scene::Text& t : HelpTitle()) text += Spoken(t.text) + "\n";
  int last_y = -100;
  bool first = true;
  for (const scene::Text& t : HelpPage()) {
    const std::string line = Spoken(t.text);
    if (line.empty()) continue;
    // The 8 x 8 font's lines stand 10 rows apart; a larger gap begins a paragraph.
    if (!first) text += t.y - last_y <= 10 ? " " : "\n";
    text += line;
    first = false;
    last_y = t.y;
  }
  return text + "\n";
}

}  // namespace kudlen::page
