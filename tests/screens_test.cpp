// The screens that are not the garden: the panel, the help page, the title picture and the ending
// screen. Drawn on a bare screen where a picture is all that matters, and through whole
// kudlen-replay runs where a key, a tone or the save file takes part.
#include "driver/screens.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "pet/pet_record.h"
#include "pixels.h"
#include "platform/services.h"
#include "replay.h"
#include "scene/figures.h"
#include "screen/screen.h"

namespace kudlen {
namespace {

using testing::BuiltFont;
using testing::GameDir;
using testing::Pixel;
using testing::ReplayOptions;
using testing::ReplayResult;
using testing::RunReplay;
using testing::SaveFileBytes;
using testing::ToneList;

constexpr const char* kToday = "2026-03-05 10:00:00";

// A pet that loads on kToday without a penalty: reckoned today, healthy.
PetRecord Record(int love, int health, int weight, int age) {
  return testing::TestPet(love, health, weight, age);
}

// Every pixel of rows y1 to y2 (columns x1 to x2) equal on both screens; reports the first few that
// are not.
::testing::AssertionResult RowsEqual(const Screen::Pixels& a, const Screen::Pixels& b, int y1,
                                     int y2, int x1 = 0, int x2 = Screen::MaxX()) {
  int wrong = 0;
  std::string where;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const int i = y * Screen::kWidth + x;
      if (a[i] != b[i] && ++wrong <= 3) {
        where += " (" + std::to_string(x) + ", " + std::to_string(y) +
                 "): " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ, e.g." << where;
}

// Texts written on a screen of one colour, as the reference a picture's texts are held against.
struct TextAt {
  int x, y;
  std::string text;
};
Screen TextScreen(const std::optional<StrokeFont>& stroke_font, int ground_fill, int font, int size,
                  const std::vector<TextAt>& texts) {
  Screen s;
  s.SetStrokeFont(stroke_font);
  s.SetFillColor(ground_fill);
  s.Bar(0, 0, Screen::MaxX(), Screen::MaxY());
  s.SetColor(15);
  s.SetTextStyle(font, 0, size);
  for (const TextAt& t : texts) s.OutTextXY(t.x, t.y, t.text);
  return s;
}

// ---- The panel ----

TEST(MainPanel, SelectionRingStandsRoundTheSelectedAction) {
  const PetRecord pet = Record(50, 80, 5, 3);
  for (int selection = 1; selection <= 6; ++selection) {
    Screen s;
    DrawMainPanel(s, selection, pet);
    for (int k = 1; k <= 6; ++k) {
      const int x = 70 * k - 30;
      // The icon ring of radius 30 is always there; the ring of radius 35 only round the selection.
      EXPECT_EQ(Pixel(s, x, 345), 15) << "icon ring " << k;
      EXPECT_EQ(Pixel(s, x, 340) == 15, k == selection) << "selection " << selection << ", k " << k;
      EXPECT_EQ(Pixel(s, x, 410) == 15, k == selection) << "selection " << selection << ", k " << k;
    }
  }
  Screen first;
  DrawMainPanel(first, 1, pet);
  EXPECT_EQ(Pixel(first, 5, 375), 15) << "selection 1 at x 40";
  Screen last;
  DrawMainPanel(last, 6, pet);
  EXPECT_EQ(Pixel(last, 425, 375), 15) << "selection 6 at x 390";
}

TEST(MainPanel, CoversItsRowsWholeAndLeavesItsStateBehind) {
  const PetRecord pet = Record(-5, 100, 0, 365);
  Screen once;
  DrawMainPanel(once, 3, pet);
  // Over another panel and a garbled screen in another graphics state, the same pixels result.
  Screen twice = once;
  for (int y = 0; y < Screen::kHeight; y += 3) {
    for (int x = 0; x < Screen::kWidth; ++x) twice.PutPixel(x, y, (x * 7 + y) % 16);
  }
  twice.SetColor(4);
  twice.SetFillColor(2);
  DrawMainPanel(twice, 6, Record(1, 2, 3, 4));
  DrawMainPanel(twice, 3, pet);
  EXPECT_TRUE(RowsEqual(once.pixels(), twice.pixels(), 300, Screen::MaxY()));
  EXPECT_EQ(twice.color(), 15);
  EXPECT_EQ(twice.fill_color(), 7);
  EXPECT_EQ(twice.font(), kBitmapFont);
  EXPECT_EQ(twice.text_size(), 1);
  // Rows above the panel are not touched.
  Screen garden;
  garden.SetFillColor(10);
  garden.Bar(0, 0, Screen::MaxX(), 299);
  const Screen before = garden;
  DrawMainPanel(garden, 1, pet);
  EXPECT_TRUE(RowsEqual(before.pixels(), garden.pixels(), 0, 299));
}

TEST(MainPanel, StatusLineShowsTheNumbersAsStored) {
  struct Case {
    PetRecord pet;
    std::string health, weight, love, age;
  };
  const Case cases[] = {
      {Record(50, 80, 5, 3), "80", "5", "50", "3"},
      {Record(0, 0, 0, 0), "0", "0", "0", "0"},
      {Record(-7, -100, -15, 100), "-100", "-15", "-7", "100"},
      {Record(100, 999, 120, 32767), "999", "120", "100", "32767"},
  };
  for (const std::optional<StrokeFont>& font :
       {std::optional(BuiltFont()), std::optional<StrokeFont>()}) {
    for (const Case& c : cases) {
      Screen s;
      s.SetStrokeFont(font);
      DrawMainPanel(s, 1, c.pet);
      // Label, number and unit of each group, each at its own x whatever the number's length.
      const Screen expected = TextScreen(font, 7, kStrokeFont, 6,
                                         {{20, 310, "HEALTH"},
                                          {90, 310, c.health},
                                          {115, 310, " %"},
                                          {150, 310, "WEIGHT"},
                                          {215, 310, c.weight},
                                          {240, 310, " kg"},
                                          {300, 310, "LOVES YOU"},
                                          {400, 310, c.love},
                                          {430, 310, "%"},
                                          {460, 310, "AGE"},
                                          {500, 310, c.age},
                                          {530, 310, "day(s)"}});
      // Rows 301 to 339 hold the status line alone, above the rings.
      EXPECT_TRUE(RowsEqual(expected.pixels(), s.pixels(), 301, 339))
          << "health " << c.health << (font ? ", stroked font" : ", no stroked font");
    }
  }
}

TEST(MainPanel, LabelsAndButtonsInTheBitmapFont) {
  Screen s;
  DrawMainPanel(s, 1, Record(50, 80, 5, 3));
  const Screen expected = TextScreen(std::nullopt, 7, kBitmapFont, 1,
                                     {{10, 430, "TO FEED"},
                                      {80, 430, "TO CURE"},
                                      {150, 430, "TO PLAY"},
                                      {220, 430, "TO SLEEP"},
                                      {300, 430, "TO CLEAN"},
                                      {380, 430, "TO WASH"}});
  EXPECT_TRUE(RowsEqual(expected.pixels(), s.pixels(), 420, Screen::MaxY()));
  // The key buttons: "NEW", "HELP", "EXIT" below rings of radius 15.
  const Screen buttons = TextScreen(std::nullopt, 7, kBitmapFont, 1,
                                    {{480, 400, "NEW"}, {527, 400, "HELP"}, {577, 400, "EXIT"}});
  EXPECT_TRUE(RowsEqual(buttons.pixels(), s.pixels(), 400, 407, 470, Screen::MaxX()));
  for (int x : {490, 540, 590}) {
    EXPECT_EQ(Pixel(s, x, 360), 15) << x;
    EXPECT_EQ(Pixel(s, x + 15, 375), 15) << x;
  }
}

// ---- Whole runs: the menu, the help page, the ending screen ----

// The first menu pass of a pet loaded on kToday, the key that ends the title picture given.
ReplayResult RunWithPet(const GameDir& dir, const std::string& keys,
                        const PetRecord& pet = Record(50, 80, 5, 3)) {
  dir.Write("kudlen.dat", SaveFileBytes(pet));
  return RunReplay(dir, {.clock = kToday, .keys = keys});
}

TEST(MainPanel, MenuShowsTheGardenAtRestAboveThePanel) {
  GameDir dir;
  const ReplayResult menu = RunWithPet(dir, "x");
  ASSERT_EQ(menu.exit_code, 3) << menu.err;
  Screen garden;
  scene::Grass(garden);
  scene::Kennel(garden);
  scene::Flowers(garden);
  scene::DogAtHome(garden);
  EXPECT_TRUE(RowsEqual(garden.pixels(), menu.screen, 0, 299));
  Screen panel;
  panel.SetStrokeFont(BuiltFont());
  DrawMainPanel(panel, 1, Record(50, 80, 5, 3));
  EXPECT_TRUE(RowsEqual(panel.pixels(), menu.screen, 300, Screen::MaxY()));
}

TEST(HelpScreen, PageLiesOverTheGardenWithThePanelStillBelow) {
  GameDir dir;
  const ReplayResult menu = RunWithPet(dir, "x");
  ASSERT_EQ(menu.exit_code, 3) << menu.err;
  const ReplayResult help = RunWithPet(dir, "x,f1");
  ASSERT_EQ(help.exit_code, 3) << help.err;
  EXPECT_EQ(ToneList(help.tones), std::vector<std::string>{"200:250"});
  EXPECT_TRUE(RowsEqual(menu.screen, help.screen, 301, Screen::MaxY())) << "the panel";
  // Checkered blue over rows 0 to 300, where no text stands.
  for (auto [x, y] : {std::pair{0, 0}, {639, 1}, {0, 300}, {600, 290}, {2, 170}}) {
    EXPECT_EQ(help.screen[y * 640 + x], 1) << x << "," << y;
  }
  EXPECT_EQ(help.screen[300 * 640 + 1], 0) << "odd pixel of the checker";
  // Texts in light green (title, credits, headings) and white (the paragraphs) on it.
  std::set<int> colours;
  for (int i = 0; i < 301 * 640; ++i) colours.insert(help.screen[i]);
  EXPECT_EQ(colours, (std::set<int>{0, 1, 10, 15}));
}

TEST(HelpScreen, TextsStandAtTheirPlaces) {
  GameDir dir;
  dir.Remove("LITT.CHR");  // the title then comes out in the 8 x 8 font too
  const ReplayResult help = RunWithPet(dir, "x,f1");
  ASSERT_EQ(help.exit_code, 3) << help.err;
  // A few lines held against the same text written at the same place: the heading, the line
  // with the quotes and the grave accent, and the last line.
  struct Line {
    int x, y, colour;
    std::string text;
  };
  const Line lines[] = {
      {280, 10, 10, "KUDLEN"},
      {10, 100, 10, "HOW TO PLAY:"},
      {120, 100, 15, "If you know what is \"PETOMETRIX\" you won`t have any problems."},
      {10, 180, 10, "IMPORTANT TO KNOW:"},
      {10, 220, 15, "be not so nice. After EGAVGA.BGI removing 99% you won`t run this game."},
      {180, 260, 15, "Press any key to exit from HELP..."},
  };
  for (const Line& l : lines) {
    Screen expected;
    expected.SetFillColor(1);
    expected.Bar(0, 0, Screen::MaxX(), Screen::MaxY());
    expected.SetColor(l.colour);
    expected.OutTextXY(l.x, l.y, l.text);
    for (int y = l.y; y < l.y + 8; ++y) {
      for (int x = l.x; x < l.x + 8 * int(l.text.size()); ++x) {
        ASSERT_EQ(help.screen[y * 640 + x], Pixel(expected, x, y))
            << l.text << " at " << x << "," << y;
      }
    }
  }
}

// The game's own page: every line, 8 pixels a character, inside the screen and above the panel,
// and no two lines on the same rows overlapping.
TEST(HelpScreen, PageTextsFitOnThePage) {
  const std::span<const scene::Text> page = HelpPage();
  ASSERT_FALSE(page.empty());
  for (const scene::Text& t : page) {
    EXPECT_GE(t.x, 0) << t.text;
    EXPECT_LE(t.x + 8 * int(t.text.size()), Screen::kWidth) << t.text;
    EXPECT_LE(t.y + 8, 300) << t.text << ": the panel starts at row 300";
    for (const scene::Text& u : page) {
      if (&u == &t || u.y != t.y || u.x <= t.x) continue;
      EXPECT_LE(t.x + 8 * int(t.text.size()), u.x) << t.text << " runs into " << u.text;
    }
  }
}

TEST(HelpScreen, AnyKeyClosesItAndTheGardenComesBack) {
  GameDir dir;
  const ReplayResult menu = RunWithPet(dir, "x");
  // Each key only closes the page: Esc does not leave, an arrow does not move the selection
  // (its second code reaches the menu as a plain key), Enter starts no care action.
  for (const std::string key : {"space", "esc", "n", "enter", "right", "left", "f1"}) {
    const ReplayResult closed = RunWithPet(dir, "x,f1," + key);
    EXPECT_EQ(closed.exit_code, 3) << key;
    EXPECT_EQ(ToneList(closed.tones), (std::vector<std::string>{"200:250", "200:250"})) << key;
    EXPECT_TRUE(RowsEqual(menu.screen, closed.screen, 0, Screen::MaxY())) << key;
    EXPECT_EQ(dir.Read("kudlen.dat"), SaveFileBytes(Record(50, 80, 5, 3))) << key;
  }
}

TEST(EndingScreen, EachCauseHasItsMessage) {
  // The causes the game reaches: health gone (19), the year changed (365), weight gone (0).
  struct Case {
    const char* what;
    PetRecord pet;
    std::vector<TextAt> message;
  };
  PetRecord last_year = Record(50, 80, 5, 3);
  last_year.ReckonYear() = 2025;
  const Case cases[] = {
      {"illness", Record(50, 0, 5, 3), {{30, 350, "HE WAS ILL, SO . . .  I`M SORRY"}}},
      {"new year",
       last_year,
       {{50, 320, "A NEW YEAR. HE DESIDED"}, {90, 370, "IT`S A GOOD TIME TO DAY . . ."}}},
      {"hunger", Record(50, 80, 0, 3), {{100, 350, "DIED FROM HUNGER . . ."}}},
  };
  for (bool with_font : {true, false}) {
    for (const Case& c : cases) {
      GameDir dir;
      if (!with_font) dir.Remove("LITT.CHR");
      dir.Write("kudlen.dat", SaveFileBytes(c.pet));
      const ReplayResult r = RunReplay(dir, {.clock = kToday, .keys = "x,y"});
      EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
      EXPECT_FALSE(dir.Exists("kudlen.dat")) << c.what;
      EXPECT_EQ(ToneList(r.tones),
                (std::vector<std::string>{"90:1250", "70:1250", "60:1250", "50:1250", "40:5000"}))
          << c.what;
      // Below the grass only the white message on black.
      const Screen expected = TextScreen(with_font ? std::optional(BuiltFont()) : std::nullopt, 0,
                                         kStrokeFont, 9, c.message);
      EXPECT_TRUE(RowsEqual(expected.pixels(), r.screen, 301, Screen::MaxY()))
          << c.what << (with_font ? "" : ", without the stroked font");
    }
  }
}

TEST(EndingScreen, GraveInTheGardenWithoutTheDog) {
  GameDir dir;
  const ReplayResult r = RunWithPet(dir, "x,y", Record(50, 0, 5, 3));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto at = [&](int x, int y) { return int(r.screen[y * 640 + x]); };
  for (int y = 0; y <= 300; ++y) EXPECT_EQ(at(0, y), 0) << "column 0 stays black, row " << y;
  EXPECT_EQ(at(2, 0), 10);
  EXPECT_EQ(at(1, 299), 10);
  EXPECT_EQ(at(130, 200), 0) << "kennel door";
  EXPECT_EQ(at(100, 130), 6) << "kennel body";
  EXPECT_EQ(at(550, 144), 0) << "upright of the cross where grass would be green";
  EXPECT_EQ(at(516, 160), 0) << "crossbar";
  EXPECT_EQ(at(550, 250), 2) << "the middle stem over the foot of the cross";
  EXPECT_EQ(at(450, 200), 10) << "no dog at home";
  EXPECT_EQ(at(300, 200), 10) << "no dog by the kennel";
}

// ---- The ending screen step by step, for a cause the game never passes ----

// Records every service call in order; the key is there at once.
class CallLog : public Services {
 public:
  explicit CallLog(const std::string& save_file) : save_file_(save_file) {}
  std::vector<std::string> calls;

  bool OpenDisplay(const Screen&, const DisplayDriver&) override { return true; }
  void CloseDisplay() override { calls.push_back("close"); }
  uint8_t WaitKey() override {
    calls.push_back("key");
    return 'y';
  }
  void ToneOn(int hertz) override {
    if (calls.empty()) {
      calls.push_back(std::filesystem::exists(save_file_) ? "save file still there"
                                                          : "save file gone");
    }
    calls.push_back("on " + std::to_string(hertz));
  }
  void ToneOff() override { calls.push_back("off"); }
  void PauseMs(int ms) override { calls.push_back("pause " + std::to_string(ms)); }
  Date ReadDate() override { return {2026, 3, 5, 4}; }
  ClockTime ReadClock() override { return {10, 0, 0, 0}; }
  std::optional<std::string> EnvValue(std::string_view) override { return std::nullopt; }
  void WriteText(std::string_view text) override { calls.push_back("text " + std::string(text)); }

 private:
  std::string save_file_;
};

// Runs the ending screen in a scratch directory holding a save file.
struct Ending {
  std::vector<std::string> calls;
  Screen screen;
  int exit_code = -1;
};
Ending RunEnding(DeathCause cause) {
  GameDir dir;
  dir.Write("kudlen.dat", SaveFileBytes(Record(50, 80, 5, 3)));
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  Ending e;
  CallLog io(dir.File("kudlen.dat"));
  e.screen.SetStrokeFont(BuiltFont());
  Platform p{e.screen, io};
  try {
    ShowEndingScreen(p, cause);
  } catch (const ProgramEnd& end) {
    e.exit_code = end.exit_code;
  }
  std::filesystem::current_path(here);
  e.calls = io.calls;
  return e;
}

TEST(EndingScreen, RemovesTheSaveFileThenTonesSilenceKeyAndEnd) {
  const Ending e = RunEnding(CauseIllness);
  EXPECT_EQ(e.exit_code, 0);
  const std::vector<std::string> expected = {
      "save file gone", "on 90",      "pause 1250", "off",   "on 70",      "pause 1250", "off",
      "on 60",          "pause 1250", "off",        "on 50", "pause 1250", "off",        "on 40",
      "pause 5000",     "off",        "pause 2500", "key",   "close"};
  EXPECT_EQ(e.calls, expected);
}

TEST(EndingScreen, EveryOtherCauseGetsTheHungerMessage) {
  const Ending hunger = RunEnding(CauseHunger);
  for (DeathCause cause :
       {DeathCause(1), DeathCause(-1), DeathCause(18), DeathCause(366), DeathCause(-32768)}) {
    const Ending other = RunEnding(cause);
    EXPECT_EQ(other.exit_code, 0) << cause;
    EXPECT_TRUE(RowsEqual(hunger.screen.pixels(), other.screen.pixels(), 0, Screen::MaxY()))
        << cause;
  }
  EXPECT_FALSE(RowsEqual(hunger.screen.pixels(), RunEnding(CauseIllness).screen.pixels(), 301,
                         Screen::MaxY()));
  EXPECT_FALSE(RowsEqual(hunger.screen.pixels(), RunEnding(CauseNewYear).screen.pixels(), 301,
                         Screen::MaxY()));
}

// ---- The title picture ----

TEST(OpeningPicture, FaceAloneAboveTheLettersInTheirColours) {
  Screen s;
  s.SetFillColor(3);
  s.Bar(0, 0, Screen::MaxX(), Screen::MaxY());
  ShowOpeningPicture(s);
  EXPECT_EQ(s.color(), 0);
  EXPECT_EQ(s.fill_color(), 12);
  // The face: eyes 30 pixels apart on row 60, the mouth 25 below them, centred on x 295.
  EXPECT_EQ(Pixel(s, 280, 60), 15);
  EXPECT_EQ(Pixel(s, 310, 60), 15);
  EXPECT_EQ(Pixel(s, 295, 85), 15);
  EXPECT_EQ(Pixel(s, 275, 85), 15) << "the mouth's left end";
  EXPECT_EQ(Pixel(s, 315, 85), 15) << "the mouth's right end";
  // Above the letters only the face (x 275 to 315, y 55 to 90) on black; below and beside them
  // black only.
  for (int y = 0; y < Screen::kHeight; ++y) {
    for (int x = 0; x < Screen::kWidth; ++x) {
      const bool face = x >= 275 && x <= 315 && y >= 55 && y <= 90;
      const bool title = x >= 50 && x <= 590 && y >= 130 && y <= 325;
      if (!face && !title) {
        ASSERT_EQ(Pixel(s, x, y), 0) << x << "," << y;
      }
    }
  }
  // Each letter's column holds its fill colour, its outline colour where that shows, and black.
  struct Letter {
    char name;
    int x1, x2;
    std::set<int> colours;
  };
  const Letter letters[] = {
      {'K', 50, 129, {0, 10}},     {'U', 142, 222, {0, 6}}, {'D', 234, 314, {0, 15}},
      {'L', 326, 405, {0, 5, 11}}, {'E', 418, 497, {0, 9}}, {'N', 510, 590, {0, 12}},
  };
  for (const Letter& l : letters) {
    std::set<int> seen;
    int lit = 0;
    for (int y = 130; y <= 325; ++y) {
      for (int x = l.x1; x <= l.x2; ++x) {
        seen.insert(Pixel(s, x, y));
        lit += Pixel(s, x, y) != 0;
      }
    }
    EXPECT_EQ(seen, l.colours) << l.name;
    // Bold: at least a fifth of the letter's box is lit (half of each stroke is the checker's
    // black).
    EXPECT_GT(lit, (l.x2 - l.x1 + 1) * 196 / 5) << l.name;
  }
}

}  // namespace
}  // namespace kudlen
