#include "recording/web/page_recording.h"

#include <emscripten.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/game_files.h"
#include "platform/web/browser.h"

namespace kudlen::recording {
namespace {

EM_JS(void, kudlen_web_recording, (const char* text), {
  if (Module.recording) Module.recording(UTF8ToString(text));
});

// The save file the game starts from, as it is (none: a first game). The page keeps only what
// the game writes; a larger file is not a save the page made.
std::optional<std::vector<uint8_t>> SaveFileNow() {
  constexpr size_t kMostBytes = 64 * 1024;
  std::ifstream in(kSaveFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (std::istreambuf_iterator<char> it(in), end; it != end && bytes.size() < kMostBytes; ++it)
    bytes.push_back(uint8_t(*it));
  return bytes;
}

}  // namespace

void PageRecording::Start() {
  using namespace std::chrono;
  const double wall_ms =
      double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  const std::time_t whole = std::time_t(wall_ms / 1000);
  start_ms_ = kudlen_web_now() - (wall_ms - double(whole) * 1000);
  std::tm tm{};
  localtime_r(&whole, &tm);
  char clock[32];
  std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &tm);
  recorder_.Start(clock, SaveFileNow());
}

void PageRecording::Key(const KeyPress& press) {
  if (press.kind != KeyPress::kCodes && press.kind != KeyPress::kBreak) return;
  recorder_.Key(int64_t(kudlen_web_now() - start_ms_), press.codes.code, press.codes.second,
                press.kind == KeyPress::kBreak);
}

bool PageRecording::Append(std::string_view text) {
  kudlen_web_recording(std::string(text).c_str());
  return true;
}

}  // namespace kudlen::recording
