// The one command-line grammar of kudlen and kudlen-replay, on a small table of options; and
// kudlen-replay taking both forms and the speaker log's old name.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay.h"

namespace kudlen::testing {
namespace {

using frontend::Option;

// The defaults double as the table's expected values for options not given; a scale of 0 lies
// outside the accepted 1 to 16, so it can't be mistaken for a stored number.
struct Parsed {
  std::string dir, log;
  bool mute = false, help = false;
  int scale = 0;
  std::string reason;  // empty when the line was taken
};

// Each call builds its own result and option table, whose store functions write straight into `p`;
// options taken before a refusal therefore stay set in what is returned. `args` is a copy because
// it is changed here and its strings back the argv pointers.
Parsed Parse(std::vector<std::string> args) {
  Parsed p;
  const Option table[] = {
      {"--dir", "DIR", "a folder", frontend::StoreText(p.dir)},
      {"--mute", nullptr, "no sound", frontend::SetFlag(p.mute)},
      {"--scale", "N", "times", frontend::StoreWholeNumber(p.scale, 1, 16)},
      {"--speaker-log", "FILE", "the log", frontend::StoreFileName(p.log), "--tones"},
      {"--help", nullptr, "this", frontend::SetFlag(p.help), "-h"},
  };
  // The name has to go in before the pointers are collected: an insert can move the strings and
  // leave earlier pointers dangling.
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // As in main's argv, a null follows the last argument and is not counted: for {"--mute"} the
  // count is 2 and the vector holds 3 pointers.
  argv.push_back(nullptr);
  if (Result<> r = frontend::ParseCommandLine(int(args.size()), argv.data(), table); !r)
    p.reason = r.reason();
  return p;
}

TEST(CommandLine, BothFormsAliasesAndEveryRefusal) {
  struct {
    std::vector<std::string> args;
    std::string dir, log;
    bool mute;
    int scale;
    std::string reason;
  } cases[] = {
      {{}, "", "", false, 0, ""},
      {{"--dir", "a b", "--mute", "--scale", "3"}, "a b", "", true, 3, ""},
      {{"--dir=a=b", "--scale=16"}, "a=b", "", false, 16, ""},
      {{"--dir="}, "", "", false, 0, ""},
      {{"--dir", "--mute"}, "--mute", "", false, 0, ""},  // a value may look like an option
      {{"--tones", "t.txt"}, "", "t.txt", false, 0, ""},
      {{"--speaker-log=t.txt"}, "", "t.txt", false, 0, ""},
      {{"--sc", "2"}, "", "", false, 2, ""},  // a shortening that names one option
      {{"--dir", "a", "--dir", "b"}, "b", "", false, 0, ""},
      {{"--frobnicate"}, "", "", false, 0, "unknown option --frobnicate"},
      {{"--frobnicate=1"}, "", "", false, 0, "unknown option --frobnicate"},
      {{"-x"}, "", "", false, 0, "unknown option -x"},
      {{"--dir"}, "", "", false, 0, "--dir needs a value"},
      {{"--mute", "--tones"}, "", "", true, 0, "--speaker-log needs a value"},
      {{"--mute=yes"}, "", "", false, 0, "option --mute takes no value"},
      {{"--scale", "17"},
       "",
       "",
       false,
       0,
       "--scale wants a whole number from 1 to 16, not \"17\""},
      {{"--scale=2x"}, "", "", false, 0, "--scale wants a whole number from 1 to 16, not \"2x\""},
      {{"--speaker-log="}, "", "", false, 0, "--speaker-log needs a file name"},
      {{"stray"}, "", "", false, 0, "unexpected argument \"stray\""},
      {{"--", "--mute"}, "", "", false, 0, "unexpected argument \"--mute\""},
  };
  for (const auto& c : cases) {
    // Joined with spaces for the failure message, so the single argument "a b" reads there like
    // two.
    std::string line;
    for (const std::string& arg : c.args) line += " " + arg;
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.reason, c.reason) << line;
    // For a refused line the reason alone is compared; the value columns of those rows are not
    // checked.
    if (!c.reason.empty()) continue;
    EXPECT_EQ(p.dir, c.dir) << line;
    EXPECT_EQ(p.log, c.log) << line;
    EXPECT_EQ(p.mute, c.mute) << line;
    EXPECT_EQ(p.scale, c.scale) << line;
  }
  // `help` has no column in the table, so its short and long names are checked here.
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_TRUE(Parse({"--help"}).help);
}

TEST(CommandLine, HelpHasALinePerOptionAndItsFurtherLinesBelow) {
  bool flag = false;
  std::string text;
  const Option table[] = {
      {"--long-name", "FILE", "one\ntwo", frontend::StoreText(text)},
      {"--help", nullptr, "this", frontend::SetFlag(flag), "-h"},
  };
  // Descriptions start at column 20: an indent of 2, the longest left part "--long-name FILE" at
  // 16, and a gap of 2. "-h, --help" is 10 wide and gets 8 spaces to line up.
  EXPECT_EQ(frontend::OptionHelp(table),
            "  --long-name FILE  one\n"
            "                    two\n"
            "  -h, --help        this\n");
}

// kudlen-replay's options in the form --opt=VALUE, and the speaker log by its old name: the same
// run as with the spaced form and the new name.
TEST(CommandLine, ReplayTakesBothFormsAndTheOldName) {
  // A folder for each run, so that files left by one can't change the next.
  GameDir spaced, joined, old_name;
  const std::string keys = "x,right,enter";
  const ReplayResult a = RunReplay(spaced, {.keys = keys});
  const ReplayResult b =
      RunReplay(joined, {.extra_args = {"--keys=" + keys, "--dir=" + joined.path()}});
  const std::string log = old_name.path() + "/../old-name.txt";
  const ReplayResult c = RunReplay(old_name, {.keys = keys, .extra_args = {"--tones", log}});
  // The other two runs are measured against this one, so the test stops here if it went wrong.
  ASSERT_EQ(a.exit_code, 3) << a.err;
  EXPECT_EQ(b.exit_code, 3) << b.err;
  EXPECT_EQ(c.exit_code, 3) << c.err;
  // Without this, two empty logs would pass as equal.
  EXPECT_FALSE(a.tones.empty());
  EXPECT_EQ(a.tones, b.tones);
  EXPECT_EQ(a.screen, b.screen);
  // The third run's log went to the path given with --tones, so it is read from there and parsed
  // before the comparison.
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(SpeakerLogOf(text.str()), a.tones);
}

}  // namespace
}  // namespace kudlen::testing
