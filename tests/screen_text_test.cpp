// The page's text for screen readers (page/screen_text.h), from what the game draws: the
// status line once per change of its numbers, the panel's fixed labels never, every other text a
// line, as the game's own tables have them.
#include "page/screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "driver/screens.h"
#include "pet_files.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

std::vector<std::string> ReplayText(const GameDir& dir, const std::string& clock,
                                    const std::string& keys) {
  const std::string file = dir.path() + "/../screen-text.txt";
  RunReplay(dir, {.clock = clock, .keys = keys, .extra_args = {"--screen-text", file}});
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A table's text as it is said: without its surrounding spaces, the game's grave accent read as
// the apostrophe it stands for.
std::string Said(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  std::string line(text.substr(first, text.find_last_not_of(' ') - first + 1));
  std::replace(line.begin(), line.end(), '`', '\'');
  return line;
}

// The status line of `pet` in words, from the panel's table.
std::string StatusWords(const PetRecord& pet) {
  std::string line;
  for (const StatusGroup& g : StatusLine()) {
    line += (line.empty() ? "" : ", ") + Said(g.label) + " " + std::to_string(g.number(pet)) + " " +
            Said(g.unit);
  }
  return line;
}

TEST(ScreenTextTest, TheStatusLineOncePerChangeAndNeverThePanelsLabels) {
  std::vector<std::string> said;
  page::ScreenText reader([&](std::string_view line) { said.emplace_back(line); });
  Screen screen;
  screen.SetTextListener([&](int x, int y, std::string_view t) { reader.Drawn(x, y, t); });
  PetRecord pet = TestPet(7, 42, 9, 1);
  DrawMainPanel(screen, 1, pet);
  DrawMainPanel(screen, 2, pet);  // only the selection moved
  pet.Health() = 45;
  DrawMainPanel(screen, 2, pet);
  EXPECT_EQ(said, (std::vector<std::string>{StatusWords(TestPet(7, 42, 9, 1)), StatusWords(pet)}));
}

// The selection read back off the panel as drawn, for every action.
TEST(ScreenTextTest, ThePanelShowsTheSelectionItWasDrawnWith) {
  Screen screen;
  EXPECT_EQ(ShownSelection(screen), 0);
  for (int k = 1; k <= 6; ++k) {
    DrawMainPanel(screen, k, TestPet(7, 42, 9, 1));
    EXPECT_EQ(ShownSelection(screen), k);
  }
}

// Left and Right say the action they select, once each, from the panel's labels; a key that
// moves nothing (the arrow that closes the help page) says nothing; the help page's coming and
// going is told.
TEST(ScreenTextTest, AMovedSelectionSaysItsLabelOnce) {
  GameDir dir;
  dir.Write("kudlen.dat", SaveFileBytes(TestPet(50, 60, 20, 3)));
  const std::vector<std::string> said =
      ReplayText(dir, "2026-03-05 10:00:00", "x,right,right,left,f1,right,esc");
  std::vector<std::string> want = {StatusWords(TestPet(50, 60, 20, 3)),
                                   Said(ActionLabels()[1].text), Said(ActionLabels()[2].text),
                                   Said(ActionLabels()[1].text)};
  for (const auto& t : HelpTitle()) want.push_back(Said(t.text));
  for (const auto& t : HelpPage()) want.push_back(Said(t.text));
  EXPECT_EQ(said, want);

  std::vector<std::string> lines;
  std::vector<bool> help;
  Screen screen;
  page::ScreenText reader([&](std::string_view line) { lines.emplace_back(line); }, &screen);
  reader.OnHelpPage([&](bool shown) { help.push_back(shown); });
  screen.SetTextListener([&](int x, int y, std::string_view t) { reader.Drawn(x, y, t); });
  DrawMainPanel(screen, 1, TestPet(7, 42, 9, 1));
  for (const auto& t : HelpTitle()) screen.OutTextXY(t.x, t.y, t.text);
  DrawMainPanel(screen, 1, TestPet(7, 42, 9, 1));
  DrawMainPanel(screen, 1, TestPet(7, 42, 9, 1));
  EXPECT_EQ(help, (std::vector<bool>{true, false}));
}

// The help page for a page's own type: the title, then a paragraph for each run of lines, every
// text of the page's table in it in order.
TEST(ScreenTextTest, TheHelpPageAsParagraphs) {
  const std::string text = page::HelpPageParagraphs();
  std::vector<std::string> paragraphs;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    paragraphs.push_back(text.substr(at, end - at));
  ASSERT_EQ(paragraphs.size(), 6u);  // the title, two credits, how to play, what to know, the exit
  EXPECT_EQ(paragraphs.front(), Said(HelpTitle().front().text));
  size_t at = text.find('\n');
  for (const auto& t : HelpPage()) {
    const size_t found = text.find(Said(t.text), at);
    ASSERT_NE(found, std::string::npos) << t.text;
    at = found;
  }
}

TEST(ScreenTextTest, TheGreetingThenTheNewPetsNumbers) {
  GameDir dir;
  std::vector<std::string> greeting;
  for (const auto& t : GreetingFirstLine()) greeting.push_back(Said(t.text));
  for (const auto& t : GreetingRest()) greeting.push_back(Said(t.text));
  greeting.push_back(StatusWords(TestPet(7, 42, 9, 1)));
  EXPECT_EQ(ReplayText(dir, "2026-03-05 10:00:00", "x,esc"), greeting);
}

TEST(ScreenTextTest, TheHelpPageAndTheEndingLineByLine) {
  GameDir dir;
  dir.Write("kudlen.dat", SaveFileBytes(TestPet(50, 60, 20, 3)));
  std::vector<std::string> help = {StatusWords(TestPet(50, 60, 20, 3))};
  for (const auto& t : HelpTitle()) help.push_back(Said(t.text));
  for (const auto& t : HelpPage()) help.push_back(Said(t.text));
  EXPECT_EQ(ReplayText(dir, "2026-03-05 10:00:00", "x,f1,x,esc"), help);

  // Each cause's message, after the status line it ended.
  struct Case {
    const char* clock;
    DeathCause cause;
  };
  for (const Case& c :
       {Case{"2027-01-02 10:00:00", CauseNewYear}, Case{"2026-03-20 10:00:00", CauseHunger}}) {
    SCOPED_TRACE(c.clock);
    dir.Write("kudlen.dat", SaveFileBytes(TestPet(50, 60, 20, 3)));  // the ending removes it
    std::vector<std::string> ending;
    for (const auto& t : EndingMessage(c.cause)) ending.push_back(Said(t.text));
    EXPECT_EQ(ReplayText(dir, c.clock, "x,x"), ending);
  }
}

}  // namespace
}  // namespace kudlen::testing
