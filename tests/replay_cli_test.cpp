// kudlen-replay's own command line: what it refuses before the game runs, and its shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "keyboard/key_names.h"
#include "png_reader.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

TEST(ReplayCli, RefusesBadArgumentsBeforeAnythingRuns) {
  struct {
    const char* what;
    ReplayOptions options;
  } cases[] = {
      {"unknown option", {.keys = "x", .extra_args = {"--frobnicate"}}},
      {"option without value", {.keys = "x", .extra_args = {"--shots"}}},
      {"malformed key", {.keys = "x,entr,esc"}},
      {"empty key", {.keys = "x,,esc"}},
      {"code out of range", {.keys = "256"}},
      {"bad time", {.keys = "enter@soon"}},
      {"malformed clock", {.clock = "2026-02-30 10:00:00", .keys = "x"}},
      {"clock without time", {.clock = "2026-02-03", .keys = "x"}},
      // The speaker log is written as the game plays: a file that cannot be made stops the run
      // before the game starts, not after it has played and saved.
      {"speaker log in no folder",
       {.keys = "x,esc", .extra_args = {"--speaker-log=/nonexistent-kudlen-folder/tones.txt"}}},
  };
  for (const auto& c : cases) {
    GameDir dir;
    ReplayResult r = RunReplay(dir, c.options);
    EXPECT_EQ(r.exit_code, 2) << c.what;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_FALSE(dir.Exists("kudlen.dat")) << c.what;
    EXPECT_TRUE(r.tones.empty()) << c.what;
  }
}

TEST(ReplayCli, KeyNamesGiveThePcCodes) {
  struct {
    const char* name;
    int code, second;
  } cases[] = {
      {"enter", kKeyEnter, 0},
      {"esc", kKeyEsc, 0},
      {"space", kKeySpace, 0},
      {"tab", kKeyTab, 0},
      {"backspace", kKeyBackspace, 0},
      {"comma", kKeyComma, 0},
      {"n", kKeySmallN, 0},
      {"N", kKeyCapitalN, 0},
      {"1", '1', 0},
      {"13", kKeyEnter, 0},
      {"0:59", 0, kKeyF1},
      {"f1", 0, kKeyF1},
      {"f10", 0, FunctionKey(10)},
      {"f11", 0, kKeyF11},
      {"f12", 0, kKeyF12},
      {"alt+f1", 0, AltFunctionKey(1)},
      {"alt+f7", 0, kKeySmallN},  // Alt+F7's second code is n's character code
      {"alt+f10", 0, AltFunctionKey(10)},
      {"left", 0, kKeyLeft},
      {"right", 0, kKeyRight},
      {"up", 0, kKeyUp},
      {"down", 0, kKeyDown},
      {"home", 0, kKeyHome},
      {"end", 0, kKeyEnd},
      {"pgup", 0, kKeyPageUp},
      {"pgdn", 0, kKeyPageDown},
      {"ins", 0, kKeyInsert},
      {"del", 0, kKeyDelete},
      {"`", 96, 0},
  };
  for (const auto& c : cases) {
    Result<ScriptedKey> k = ParseKey(c.name);
    ASSERT_TRUE(k) << c.name;
    EXPECT_EQ(k->codes.code, c.code) << c.name;
    EXPECT_EQ(k->codes.second, c.second) << c.name;
    EXPECT_FALSE(k->at_ms) << c.name;
  }
  Result<ScriptedKey> timed = ParseKey("right@1500");
  ASSERT_TRUE(timed && timed->at_ms);
  EXPECT_EQ(*timed->at_ms, 1500);
  EXPECT_TRUE(ParseKey("ctrl+break")->is_break);
}

TEST(ReplayCli, HelpAndVersion) {
  for (const char* option : {"--help", "--version"}) {
    GameDir dir;
    ReplayResult r = RunReplay(dir, {.extra_args = {option}});
    EXPECT_EQ(r.exit_code, 0) << option;
    EXPECT_NE(r.out.find("kudlen-replay"), std::string::npos) << option;
  }
}

// One shot at every key wait, and one at each asked moment showing what the pause holds.
TEST(ReplayCli, ShotsAtEveryWaitAndAtMoments) {
  GameDir dir;
  std::string shots = dir.path() + "/../shots";
  std::filesystem::create_directory(shots);
  dir.Write("kudlen.dat", SaveFileBytes(TestPet(50, 60, 20, 4)));
  ReplayResult r = RunReplay(dir, {.clock = "2026-03-05 10:00:00",
                                   .keys = "x,right,esc",
                                   .extra_args = {"--shots", shots, "--shot-at", "100,999999"}});
  ASSERT_EQ(r.exit_code, 0);
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(shots)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"at-100.png", "at-999999.png", "wait-0001.png",
                                             "wait-0002.png", "wait-0003.png", "wait-0004.png"}));
  // 100 ms into Right's tone the menu's picture stands as it was at the second wait.
  EXPECT_EQ(ReadPng(shots + "/at-100.png"), ReadPng(shots + "/wait-0003.png"));
  // A moment after the end shows the last picture.
  EXPECT_EQ(ReadPng(shots + "/at-999999.png"), r.screen);
}

}  // namespace
}  // namespace kudlen::testing
