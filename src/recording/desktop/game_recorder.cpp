/*
 * Logs a game's key presses to a file, each with its milliseconds since the start. Start fixes the
 * clock and begins the recorder, which writes through the sink; Key adds presses, and Finish ends
 * the recorder before the sink commits the file. A failed write leaves its reason in the sink.
 */
#include "recording/desktop/game_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kudlen::recording {

bool FileSink::Append(std::string_view text) {
  if (!file_) {
    // The first text goes in with the opening itself, so it isn't appended again; after a failed
    // open the next call tries anew.
    Result<std::unique_ptr<OutputFile>> opened = OutputFile::OpenLog(path_, rule_, text);
    if (!opened) {
      why_ = opened.reason();
      return false;
    }
    file_ = std::move(*opened);
    return true;
  }
  if (file_->AppendLine(text)) return true;
  why_ = std::strerror(errno);
  return false;
}

Result<> FileSink::Close() {
  if (!file_) return Failure{why_};
  Result<> closed = file_->Commit();
  file_.reset();
  return closed;
}

Result<std::unique_ptr<GameRecorder>> GameRecorder::Start(
    const std::string& path, const OutputRule& rule,
    const std::optional<std::vector<uint8_t>>& save) {
  using namespace std::chrono;
  const auto steady = steady_clock::now();
  const auto wall = system_clock::now();
  const std::time_t second = system_clock::to_time_t(wall);
  // to_time_t may round; the start is the whole second at or before now.
  const auto into_second = wall - system_clock::from_time_t(second);
  std::time_t whole = second;
  auto since_whole = duration_cast<steady_clock::duration>(into_second);
  // Rounded up, 12.7 s gives second 13 and -0.3 s; this makes it 12 and 0.7 s. The steady start
  // then lies 0.7 s back, so a key 0.5 s from now is stamped 1200 ms.
  if (into_second < system_clock::duration::zero()) {
    whole -= 1;
    since_whole += seconds(1);
  }
  std::tm tm{};
  localtime_r(&whole, &tm);
  char clock[32];
  std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &tm);
  std::unique_ptr<GameRecorder> recorder(new GameRecorder(path, rule, steady - since_whole));
  if (!recorder->recorder_.Start(clock, save))
    return Failure{"cannot write the recording " + path + ": " + recorder->sink_.why()};
  return recorder;
}

void GameRecorder::Key(const KeyPress& press) {
  if (press.kind != KeyPress::kCodes && press.kind != KeyPress::kBreak) return;
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now() - start_).count();
  // A refused key without a failure is dropped silently.
  if (recorder_.Key(ms, press.codes.code, press.codes.second, press.kind == KeyPress::kBreak) ||
      !recorder_.failed())
    return;
  std::call_once(told_, [&] {
    std::fprintf(stderr,
                 "kudlen: cannot write the recording %s: %s; it holds the game up to the key "
                 "before\n",
                 path_.c_str(), sink_.why().c_str());
  });
}

Result<> GameRecorder::Finish() {
  const bool ended = recorder_.End();
  // Closed even if the ending failed, so what was written is still committed.
  Result<> closed = sink_.Close();
  if (!closed) return closed;
  if (!ended) return Failure{sink_.why()};
  return {};
}

}  // namespace kudlen::recording
