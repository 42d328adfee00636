// The manual page and the README tell players the care rules: each action's good hours, its
// health and love steps, its daily limit and what the first use past it costs, its weight
// change, all as the game's own rule table has them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "care/care_table.h"
#include "pet/absence_reckoning.h"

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

// What a document must say of `rule`.
std::vector<std::string> Facts(const care::CareRule& rule, const Style& style) {
  std::vector<std::string> facts;
  if (rule.action == CareAction::kCure) {
    int below = 0;
    while (rule.helps(12, below)) ++below;
    facts.push_back("below " + std::to_string(below));
  } else {
    facts = HourRuns(rule, style);
  }
  facts.push_back("health " + Signed(rule.health_helps, style));
  facts.push_back("health " + Signed(rule.health_else, style));
  for (int love : {rule.love_helps, rule.love_else})
    if (love != 0) facts.push_back("love " + Signed(love, style));
  if (rule.daily_limit != care::kNoDailyLimit) {
    facts.push_back(std::to_string(rule.daily_limit));
    facts.push_back("costs " + std::to_string(rule.over_limit.Of(rule.daily_limit + 1)) +
                    " health");
  }
  if (rule.weight.kind != care::WeightChange::kUntouched)
    facts.push_back("weight " + Signed(rule.weight.step, style));
  if (rule.weight.kind == care::WeightChange::kKeptAtLeast)
    facts.push_back("never below " + std::to_string(rule.weight.floor));
  return facts;
}

constexpr const char* kNames[] = {"Feed", "Cure", "Play", "Sleep", "Clean", "Wash"};

// The manual's paragraph of an action: from its ".B Name" heading to the next paragraph.
std::string ManualSection(const std::string& text, const std::string& name) {
  const size_t start = text.find("\n.B " + name + "\n");
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n.TP", start + 1);
  return text.substr(start, end - start);
}

// The README's table row of an action.
std::string ReadmeRow(const std::string& text, const std::string& name) {
  const size_t start = text.find("\n| " + name + " |");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find('\n', start + 1) - start);
}

TEST(Manual, CareRulesAsTheGameHasThem) {
  for (const Style* style : {&kManual, &kReadme}) {
    const std::string text = ReadText(std::string(KUDLEN_SOURCE_DIR) + "/" + style->name);
    ASSERT_FALSE(text.empty()) << style->name;
    for (const care::CareRule& rule : care::kCareRules) {
      const std::string name = kNames[int(rule.action) - 1];
      const std::string part =
          style == &kManual ? ManualSection(text, name) : ReadmeRow(text, name);
      ASSERT_FALSE(part.empty()) << style->name << ": nothing on " << name;
      for (const std::string& fact : Facts(rule, *style))
        EXPECT_NE(part.find(fact), std::string::npos)
            << style->name << ", " << name << ": \"" << fact << "\" missing in\n"
            << part;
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

}  // namespace
}  // namespace kudlen::testing
