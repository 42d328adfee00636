// The Services contract (tests/contract/) held against the headless backend; the window's and the
// web's run the same promises in tests/services_contract_test.sh and tests/web/contract_test.mjs.
#include "contract/services_contract.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/headless/headless_services.h"

namespace kudlen::testing {
namespace {

// Adapts the headless services to the interface the shared contract drives, then runs the whole
// contract against them. Key presses and close requests go in through the adapter, while the clock
// and the speaker log are read back from the same object.
class HeadlessBackend : public contract::Backend {
 public:
  Services& io() override { return io_; }
  void Press(KeyCodes key) override { io_.PressKey({.codes = key}); }
  void PressBreak() override { io_.PressKey({.is_break = true}); }
  void PressLater(KeyCodes key, int ms) override {
    // Turns the delay into a time on the backend's own clock and keeps it, so LastPressMs reports
    // when the key is due, not when it was queued.
    last_press_ = io_.now_ms() + ms;
    io_.PressKey({.codes = key, .at_ms = last_press_});
  }
  double LastPressMs() override { return double(last_press_); }
  void RequestClose() override { io_.RequestClose(); }
  double NowMs() override { return double(io_.now_ms()); }
  std::vector<SpeakerSwitch> SpeakerLog() override { return io_.tone_log(); }

 private:
  headless::HeadlessServices io_{{}, *headless::ParseClock("2026-03-05 10:00:00")};
  int64_t last_press_ = 0;
};

TEST(ServicesContract, Headless) {
  HeadlessBackend backend;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  const int code = contract::RunContract(backend, out);
  // The stream's buffer and size are dependable only after a flush or close, so this comes before
  // the report is copied; the buffer is then ours to free.
  std::fclose(out);
  const std::string report(text, size);
  std::free(text);
  EXPECT_EQ(code, 0) << report;
  // Taking the count from the list keeps the check right when promises are added.
  const std::string all = std::to_string(contract::Promises().size());
  EXPECT_NE(report.find("contract: " + all + " of " + all + " promises kept"), std::string::npos)
      << report;
}

}  // namespace
}  // namespace kudlen::testing
