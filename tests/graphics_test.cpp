// The graphics start: what each way of failing gives, and the font it hands the screen.
#include "driver/graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pixels.h"
#include "platform/headless/headless_services.h"
#include "replay.h"

namespace kudlen {

// googletest finds this by argument-dependent lookup, so it stays in the namespace of GraphResult
// and not in the unnamed one below. Failed comparisons then print the number of the result.
void PrintTo(GraphResult r, std::ostream* out) { *out << "GraphResult " << int(r); }

namespace testing {
namespace {

// The headless services with a display that may refuse to open, and say why.
class Display : public headless::HeadlessServices {
 public:
  Display(bool opens, std::string why)
      : HeadlessServices({}, 0), opens_(opens), why_(std::move(why)) {}
  bool OpenDisplay(const Screen& s, const DisplayDriver& d) override {
    // A refusal returns before the headless display is touched; otherwise the base class decides.
    return opens_ && HeadlessServices::OpenDisplay(s, d);
  }
  std::string DisplayError() const override { return why_; }

 private:
  bool opens_;
  std::string why_;
};

// What is left after InitGraph. The screen is kept so that a test can look at its pixels and ask
// it for a font afterwards.
struct Start {
  GraphResult result;
  std::string reason;
  Screen screen;
};

// InitGraph in `dir` as the current directory.
Start StartIn(const GameDir& dir, bool display_opens = true, const std::string& why = "") {
  // The current directory belongs to the whole process, and InitGraph looks for its files there,
  // so it is changed just for the call and put back for the tests that follow.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Start s{.result = GraphResult::kOk};
  Display io(display_opens, why);
  s.result = InitGraph(s.screen, io, &s.reason);
  std::filesystem::current_path(before);
  return s;
}

TEST(GraphicsStart, EachFailureHasItsResultAndReasonAndDrawsNothing) {
  struct Case {
    const char* what;
    enum { kBuilt, kMissing, kNotADriver } driver;
    bool display_opens;
    std::string display_error;
    GraphResult result;
    std::string reason;
  } cases[] = {
      {"no driver file", Case::kMissing, true, "", GraphResult::kDriverNotFound,
       "EGAVGA.BGI not found in the current directory"},
      {"a file that is no driver", Case::kNotADriver, true, "", GraphResult::kInvalidDriver,
       "EGAVGA.BGI is not a valid display driver file"},
      {"no display, no detail", Case::kBuilt, false, "", GraphResult::kNoDisplay, "no display"},
      {"no display, with the platform's detail", Case::kBuilt, false, "no X server",
       GraphResult::kNoDisplay, "no display (no X server)"},
  };
  for (const Case& c : cases) {
    GameDir dir;
    // Both bad cases lose the real driver; kNotADriver then gets a three-byte file under the same
    // name, so the file is found but refused.
    if (c.driver != Case::kBuilt) dir.Remove("EGAVGA.BGI");
    if (c.driver == Case::kNotADriver) dir.Write("EGAVGA.BGI", {'M', 'Z', 0});
    Start s = StartIn(dir, c.display_opens, c.display_error);
    EXPECT_EQ(s.result, c.result) << c.what;
    EXPECT_EQ(s.reason, c.reason) << c.what;
    EXPECT_EQ(InkBox(s.screen), Box{}) << c.what;
    // LITT.CHR is still in the folder in each of these cases, so falling back to the bitmap font
    // shows that a failed start hands over no font even when one could be read.
    s.screen.SetTextStyle(kStrokeFont, 0, 6);
    EXPECT_EQ(s.screen.font(), kBitmapFont) << c.what << ": a font was handed over";
  }
}

// A missing font file is no failure: the start still gives kOk and an empty reason. It shows only
// when the stroked font is asked for, as the screen then stays with the bitmap font, at size 1
// instead of the 6 requested.
TEST(GraphicsStart, HandsTheScreenTheStrokedFontWhenThereIsOne) {
  for (bool with_font : {true, false}) {
    GameDir dir;
    if (!with_font) dir.Remove("LITT.CHR");
    Start s = StartIn(dir);
    EXPECT_EQ(s.result, GraphResult::kOk);
    EXPECT_EQ(s.reason, "");
    s.screen.SetTextStyle(kStrokeFont, 0, 6);
    EXPECT_EQ(s.screen.font(), with_font ? kStrokeFont : kBitmapFont);
    EXPECT_EQ(s.screen.text_size(), with_font ? 6 : 1);
  }
}

}  // namespace
}  // namespace testing
}  // namespace kudlen
