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
