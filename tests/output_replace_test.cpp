// An output that replaces what has its name: whatever the system call that puts it in place, the
// name then holds the new output alone, the old file is gone from the folder (another link of it
// keeps its content), no temporary file is left, and a folder that took the name meanwhile is
// never replaced: the output fails and the folder stays whole. Both ways a finished output goes
// (handed to the system, flushed to the disk) and both kinds (written whole, a log) are held to
// the same outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "files/output_file.h"
#include "replay.h"

namespace kudlen::testing {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// What has the output's name when it is completed, made in the folder `dir` around `name`.
struct Before {
  const char* what;
  std::function<void(const fs::path& dir, const fs::path& name)> make;
  bool replaced;  // false: the output fails and what had the name stays
  bool for_logs;  // a log opened over it (a log follows a link there at its opening, and refuses
                  // a folder then, as any output does)
};

const Before kBefore[] = {
    {"nothing", [](const fs::path&, const fs::path&) {}, true, true},
    {"an earlier output",
     [](const fs::path& dir, const fs::path& name) {
       Put(name, "old output");
       fs::create_hard_link(name, dir / "kept");  // the old file under another name
     },
     true, true},
    {"a link to a file elsewhere",
     [](const fs::path& dir, const fs::path& name) {
       Put(dir / "elsewhere", "not to be touched");
       fs::create_symlink(dir / "elsewhere", name);
     },
     true, false},
    {"a folder with a file in it",
     [](const fs::path&, const fs::path& name) {
       fs::create_directory(name);
       Put(name / "inside", "a file of the folder");
     },
     false, false},
};

enum class Kind { kWhole, kLog };

struct Way {
  const char* what;
  Kind kind;
  Flush flush;
};

const Way kWays[] = {
    {"written whole, handed to the system", Kind::kWhole, Flush::kToSystem},
    {"written whole, flushed to the disk", Kind::kWhole, Flush::kToDisk},
    {"a log", Kind::kLog, Flush::kToSystem},
};

// Completes an output at `name`, `before` made in its place while it is written (a log puts itself
// in place at its opening, so there `before` is made first). True when it succeeded.
bool WriteOutput(const Way& way, const Before& before, const fs::path& dir, const fs::path& name) {
  const OutputRule rule;
  if (way.kind == Kind::kLog) {
    before.make(dir, name);
    auto log = OutputFile::OpenLog(name.string(), rule, "new header\n");
    return log && (*log)->AppendLine("a line\n") && (*log)->Commit();
  }
  auto out = OutputFile::OpenWhole(name.string(), rule, way.flush);
  if (!out) return false;
  std::fputs("new output", (*out)->stream());
  // Made while the output is written: what a player or another program puts there meanwhile.
  std::error_code ignored;
  fs::remove(name, ignored);
  before.make(dir, name);
  return bool((*out)->Commit());
}

TEST(OutputReplace, TheNameHoldsTheNewOutputAloneOrTheOutputFails) {
  for (const Way& way : kWays) {
    for (const Before& before : kBefore) {
      if (way.kind == Kind::kLog && !before.for_logs) continue;
      const std::string what = std::string(way.what) + ", over " + before.what;
      GameDir game(false);
      const fs::path dir = game.path(), name = dir / "out.txt";
      const bool written = WriteOutput(way, before, dir, name);
      EXPECT_EQ(written, before.replaced) << what;
      std::set<std::string> names;
      for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
      names.erase("kept");
      names.erase("elsewhere");
      EXPECT_EQ(names, std::set<std::string>{"out.txt"}) << what << ": a temporary file is left";
      if (before.replaced) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << what;
        EXPECT_EQ(Slurp(name), way.kind == Kind::kLog ? "new header\na line\n" : "new output")
            << what;
      } else {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(name))) << what;
        EXPECT_EQ(Slurp(name / "inside"), "a file of the folder") << what;
      }
      if (fs::exists(dir / "kept")) {
        EXPECT_EQ(Slurp(dir / "kept"), "old output") << what;
      }
      if (fs::exists(dir / "elsewhere")) {
        EXPECT_EQ(Slurp(dir / "elsewhere"), "not to be touched") << what;
      }
    }
  }
}

}  // namespace
}  // namespace kudlen::testing
