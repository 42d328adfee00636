// The manual page and the README (and the page, whose rules are made from the README's table) tell
// players the care rules: each action's good hours, its health and love steps, its daily limit
// and what the uses past it cost, its weight change, all as the game's own rule table has them:
// the README's table cell by cell, the manual's paragraphs number by number, each number read
// whole where it stands. Their example of a reminder is the reminder the game sends at the moment
// it describes.
// GCC 12 warns of the std::function inside <regex> as maybe used uninitialized where it is not
// (in the sanitizers' build, at -O1): the warning is the library's, not this file's.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "care/care_table.h"
#include "pet/absence_reckoning.h"
#include "pet_files.h"
#include "status/pet_status.h"
#include "status/reminder.h"

namespace kudlen::testing {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How a document writes a dash between hours and a minus sign.
struct Style {
  const char* name;
  const char* dash;
  const char* minus;
};
constexpr Style kManual{"dist/kudlen.6", "\\(en", "\\-"};
constexpr Style kReadme{"README.md", "–", "−"};

std::string Signed(int value, const Style& style) {
  return (value < 0 ? std::string(style.minus) : "+") + std::to_string(value < 0 ? -value : value);
}

// The good hours as runs of whole hours, "6:00–20:59", a run over midnight as one.
std::vector<std::string> HourRuns(const care::CareRule& rule, const Style& style) {
  std::vector<std::string> runs;
  auto good = [&](int hour) { return rule.helps((hour + 24) % 24, 50); };
  for (int start = 0; start < 24; ++start) {
    if (!good(start) || good(start - 1)) continue;
    int end = start;
    while (good(end + 1) && end + 1 < start + 24) ++end;
    runs.push_back(std::to_string(start) + ":00" + style.dash + std::to_string(end % 24) + ":59");
  }
  return runs;
}

// The signed numbers that follow `word` and a space in `text`, in order, each read whole: "health
// +3; other hours health \-7" gives {3, -7} for "health". Unsigned ones ("health below 15") are
// not steps and are left out.
std::vector<int> StepsAfter(const std::string& text, const std::string& word, const Style& style) {
  std::vector<int> steps;
  const std::regex step("\\b" + word + " (\\+|" +
                        std::regex_replace(std::string(style.minus), std::regex("[\\\\]"), "\\\\") +
                        ")([0-9]+)\\b");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), step); m != std::sregex_iterator();
       ++m)
    steps.push_back(((*m)[1] == "+" ? 1 : -1) * std::stoi((*m)[2]));
  return steps;
}

// Every whole number after `before` in `text` (a regular expression ending where the number
// starts).
std::vector<int> NumbersAfter(const std::string& text, const std::string& before) {
  std::vector<int> numbers;
  const std::regex number(before + "([0-9]+)\\b");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), number); m != std::sregex_iterator();
       ++m)
    numbers.push_back(std::stoi((*m)[1]));
  return numbers;
}

std::string Ordinal(int n) {
  const char* suffix = n % 100 / 10 == 1 ? "th"
                       : n % 10 == 1     ? "st"
                       : n % 10 == 2     ? "nd"
                       : n % 10 == 3     ? "rd"
                                         : "th";
  return std::to_string(n) + suffix;
}
std::string OrdinalWord(int n) {
  constexpr const char* kWords[] = {"",      "first",    "second",  "third",     "fourth",
                                    "fifth", "sixth",    "seventh", "eighth",    "ninth",
                                    "tenth", "eleventh", "twelfth", "thirteenth"};
  return n < int(std::size(kWords)) ? kWords[n] : Ordinal(n);
}

bool LoveAlike(const care::CareRule& rule) { return rule.love_helps == rule.love_else; }
// The love steps a document names: one where it is the same in and out of the good hours, else
// both (a love of 0 is "unchanged").
std::vector<int> LoveSteps(const care::CareRule& rule) {
  std::vector<int> steps;
  for (int love : LoveAlike(rule) ? std::vector{rule.love_helps}
                                  : std::vector{rule.love_helps, rule.love_else})
    if (love != 0) steps.push_back(love);
  return steps;
}

// The README's row of a rule, cell by cell, as the table has it.
std::vector<std::string> ReadmeCells(const care::CareRule& rule, const std::string& name) {
  const Style& st = kReadme;
  const bool cure = rule.action == CareAction::kCure;
  std::string hours;
  if (cure) {
    int below = 0;
    while (rule.helps(12, below)) ++below;
    hours = "when health is below " + std::to_string(below);
  } else {
    for (const std::string& run : HourRuns(rule, st)) hours += (hours.empty() ? "" : ", ") + run;
  }
  const auto cell = [&](int health, int love) {
    std::string text = "health " + Signed(health, st);
    if (!LoveAlike(rule) && love != 0) text += ", love " + Signed(love, st);
    return text;
  };
  std::string limit;
  const int l = rule.daily_limit;
  if (l == care::kNoDailyLimit) {
    limit = "none";
  } else if (rule.over_limit.grows) {
    limit = std::to_string(l) + "; the " + Ordinal(l + 1) + " costs " +
            std::to_string(rule.over_limit.Of(l + 1, l)) + " health, the " + Ordinal(l + 2) + " " +
            std::to_string(rule.over_limit.Of(l + 2, l)) + " ...";
  } else {
    limit = std::to_string(l) + "; each more costs " +
            std::to_string(rule.over_limit.Of(l + 1, l)) + " health";
    if (rule.love_else != 0) limit += ", love " + Signed(rule.love_else, st);
  }
  std::vector<std::string> extras;
  if (LoveAlike(rule) && rule.love_helps != 0)
    extras.push_back("love " + Signed(rule.love_helps, st));
  if (rule.weight.kind != care::WeightChange::kUntouched) {
    std::string weight = "weight " + Signed(rule.weight.step, st);
    if (rule.weight.kind == care::WeightChange::kKeptAtLeast)
      weight += ", never below " + std::to_string(rule.weight.floor);
    extras.push_back(weight);
  }
  if (!extras.empty()) {
    limit += std::string(" (") + (LoveAlike(rule) ? "always " : "");
    for (size_t i = 0; i < extras.size(); ++i) limit += (i ? ", " : "") + extras[i];
    if (rule.weight.kind == care::WeightChange::kCanStarve && rule.weight.step < 0)
      limit += ": it can starve the pet";
    limit += ")";
  }
  return {name, hours, cell(rule.health_helps, rule.love_helps),
          cell(rule.health_else, rule.love_else), limit};
}

constexpr const char* kNames[] = {"Feed", "Cure", "Play", "Sleep", "Clean", "Wash"};

// The manual's paragraph of an action: from its ".B Name" heading to the next paragraph.
std::string ManualSection(const std::string& text, const std::string& name) {
  const size_t start = text.find("\n.B " + name + "\n");
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n.TP", start + 1);
  return text.substr(start, end - start);
}

// The README's table row of an action, split into its cells.
std::vector<std::string> ReadmeRow(const std::string& text, const std::string& name) {
  const size_t start = text.find("\n| " + name + " |");
  if (start == std::string::npos) return {};
  const std::string line = text.substr(start + 3, text.find('\n', start + 1) - start - 3);
  std::vector<std::string> cells;
  std::stringstream split(line.substr(0, line.rfind('|')));
  for (std::string cell; std::getline(split, cell, '|');) {
    const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
    cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
  }
  return cells;
}

// The README's table (the page's rules are made from it): every cell as the rule table says.
TEST(Manual, ReadmeRulesTableCellByCell) {
  const std::string text = ReadText(std::string(KUDLEN_SOURCE_DIR) + "/README.md");
  const std::vector<std::string> columns = ReadmeRow(text, "Action");
  ASSERT_EQ(columns.size(), 5u) << "the README's table of the care actions";
  for (const care::CareRule& rule : care::kCareRules) {
    const std::string name = kNames[int(rule.action) - 1];
    const std::vector<std::string> row = ReadmeRow(text, name);
    const std::vector<std::string> want = ReadmeCells(rule, name);
    ASSERT_EQ(row.size(), want.size()) << "README.md: the row of " << name;
    for (size_t i = 1; i < want.size(); ++i)
      EXPECT_EQ(row[i], want[i]) << "README.md, " << name << ", column \"" << columns[i] << "\"";
  }
}

// The manual's paragraph of each action: each number it names read whole, where it stands, and
// held against the rule table.
TEST(Manual, ManualRulesAsTheGameHasThem) {
  const Style& st = kManual;
  const std::string text = ReadText(std::string(KUDLEN_SOURCE_DIR) + "/" + st.name);
  ASSERT_FALSE(text.empty()) << st.name;
  for (const care::CareRule& rule : care::kCareRules) {
    const std::string name = kNames[int(rule.action) - 1];
    const std::string part = ManualSection(text, name);
    ASSERT_FALSE(part.empty()) << st.name << ": nothing on " << name;
    SCOPED_TRACE(std::string(st.name) + ", " + name + ":\n" + part);
    if (rule.action == CareAction::kCure) {
      int below = 0;
      while (rule.helps(12, below)) ++below;
      EXPECT_EQ(NumbersAfter(part, "below "), std::vector{below})
          << "the health that it helps below";
    } else {
      std::vector<std::string> runs;
      const std::regex run("([0-9]+):00\\\\\\(en([0-9]+):59");
      for (auto m = std::sregex_iterator(part.begin(), part.end(), run);
           m != std::sregex_iterator(); ++m)
        runs.push_back(m->str());
      EXPECT_EQ(runs, HourRuns(rule, st)) << "the good hours";
    }
    EXPECT_EQ(StepsAfter(part, "health", st), (std::vector{rule.health_helps, rule.health_else}))
        << "the health steps, in the good hours and out";
    EXPECT_EQ(StepsAfter(part, "love", st), LoveSteps(rule)) << "the love steps";
    if (rule.weight.kind == care::WeightChange::kUntouched) {
      EXPECT_TRUE(StepsAfter(part, "weight", st).empty()) << "a weight step where there is none";
    } else {
      EXPECT_EQ(StepsAfter(part, "weight", st), std::vector{rule.weight.step}) << "the weight";
    }
    if (rule.weight.kind == care::WeightChange::kKeptAtLeast) {
      EXPECT_EQ(NumbersAfter(part, "never below "), std::vector{rule.weight.floor});
    }
    const int l = rule.daily_limit;
    if (l == care::kNoDailyLimit) {
      EXPECT_NE(part.find("without a daily limit"), std::string::npos);
      continue;
    }
    EXPECT_EQ(NumbersAfter(part, "Daily limit "), std::vector{l}) << "the daily limit";
    const std::regex past(rule.over_limit.grows
                              ? "the ([a-z]+) [a-z]+ costs ([0-9]+) health, the ([a-z]+) ([0-9]+),"
                              : "each further [a-z]+ that day costs ([0-9]+) health");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(part, m, past)) << "what a use past the limit costs";
    if (rule.over_limit.grows) {
      EXPECT_EQ(m[1], OrdinalWord(l + 1));
      EXPECT_EQ(std::stoi(m[2]), rule.over_limit.Of(l + 1, l)) << "the first use past the limit";
      EXPECT_EQ(m[3], OrdinalWord(l + 2));
      EXPECT_EQ(std::stoi(m[4]), rule.over_limit.Of(l + 2, l)) << "the second use past it";
    } else {
      EXPECT_EQ(std::stoi(m[1]), rule.over_limit.Of(l + 1, l)) << "a use past the limit";
    }
  }
}

// What `days` away cost a healthy pet, by the game's own reckoning: "15 health, 5 weight and 10
// love" (the README without the "and"); empty when it costs nothing, "dies" when it kills.
std::string AbsenceCost(int days, const Style& style) {
  PetRecord r;
  r.Love() = r.Health() = r.Weight() = 100;
  r.Age() = 10;
  r.ReckonYear() = 2026;
  r.ReckonMonth() = 3;
  r.ReckonDay() = 1;
  if (ReckonAbsence(r, Date{2026, 3, 1 + days, 0})) return "dies";
  if (r.Health() == 100) return "";
  return std::to_string(100 - r.Health()) + " health, " + std::to_string(100 - r.Weight()) +
         " weight" + (style.dash == kManual.dash ? " and " : ", ") +
         std::to_string(100 - r.Love()) + " love";
}

TEST(Manual, DaysAwayAsTheGameReckonsThem) {
  for (const Style* style : {&kManual, &kReadme}) {
    const std::string text = ReadText(std::string(KUDLEN_SOURCE_DIR) + "/" + style->name);
    // The documents name the spans 1, 2-3, 4-7 and more than 7 days: each span's two ends cost
    // the same, and that cost is written.
    for (auto [from, to] : {std::pair{1, 1}, {2, 3}, {4, 7}, {8, 20}}) {
      const std::string cost = AbsenceCost(from, *style);
      EXPECT_EQ(cost, AbsenceCost(to, *style)) << from << " to " << to << " days";
      if (!cost.empty() && cost != "dies") {
        EXPECT_NE(text.find(cost), std::string::npos) << style->name << ": \"" << cost << '"';
      }
    }
    EXPECT_EQ(AbsenceCost(1, *style), "") << "one day away costs nothing";
    EXPECT_EQ(AbsenceCost(8, *style), "dies") << "more than seven days kill";
  }
}

// The README's and the manual's example of a reminder's line, "Feed now: a good hour until 15:59,
// 1 of 4 used today", read as the moment it names (an hour of the action's good hours, the uses so
// far today): the reminder at that moment says that line word for word, its daily limit the rule
// table's.
TEST(Manual, TheReminderExampleIsTheGamesReminder) {
  const std::regex example(
      "([A-Z][a-z]+) now: a good hour until ([0-9]+):59, ([0-9]+) of [0-9]+ used today");
  for (const Style* style : {&kManual, &kReadme}) {
    const std::string text = ReadText(std::string(KUDLEN_SOURCE_DIR) + "/" + style->name);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, example)) << style->name << ": the reminder's example";
    const std::string shown = m.str();
    const int hour = std::stoi(m[2]), used = std::stoi(m[3]);
    std::string name = m[1];
    name[0] = char(std::tolower(name[0]));
    const care::CareRule* rule = nullptr;
    for (const care::CareRule& r : care::kCareRules)
      if (name == status::ActionName(r.action)) rule = &r;
    ASSERT_NE(rule, nullptr) << style->name << ": the reminder's example names no action";
    const Date today{2026, 3, 10, 2};
    PetRecord saved = TestPet(60, 80, 30, 5, today);
    LogEveryAction(saved, today);
    saved.LogCount(rule->action) = int16_t(used);
    const std::optional<status::Reminder> reminder =
        status::ReminderOf(status::MakePetStatus(saved, today, {hour, 20, 0, 0}));
    ASSERT_TRUE(reminder) << style->name << ": no reminder at " << hour << ":20";
    std::string said;
    std::stringstream lines(reminder->body);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(m.str(1) + " now:", 0) == 0) said = line;
    EXPECT_EQ(shown, said) << style->name
                           << ": the reminder's example, against what the game says at " << hour
                           << ":20 with " << used << " used today";
  }
}

}  // namespace
}  // namespace kudlen::testing
