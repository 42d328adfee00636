#include "recording/recorded_game.h"

#include <ctime>
#include <filesystem>

#include "keyboard/key_names.h"

namespace kudlen::recording {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `--NAME "VALUE"` at the front of `text`; the value holds no quote.
std::optional<std::string> TakeOption(std::string_view& text, std::string_view name) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  const std::string head = "--" + std::string(name) + " \"";
  if (!text.starts_with(head)) return std::nullopt;
  text.remove_prefix(head.size());
  const size_t quote = text.find('"');
  if (quote == std::string_view::npos) return std::nullopt;
  std::string value(text.substr(0, quote));
  text.remove_prefix(quote + 1);
  return value;
}

}  // namespace

std::string FormatRecordedGame(const RecordedGame& game) {
  return "--clock \"" + game.clock + "\" --keys \"" + game.keys + "\"\n";
}

Result<RecordedGame> ParseRecordedGame(std::string_view text) {
  RecordedGame game;
  std::optional<std::string> clock = TakeOption(text, "clock");
  std::optional<std::string> keys = clock ? TakeOption(text, "keys") : std::nullopt;
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  if (!clock || !keys || !text.empty()) {
    return Failure{
        "not a recorded game (want one line: --clock \"YYYY-MM-DD HH:MM:SS\" --keys \"...\")"};
  }
  return RecordedGame{*clock, *keys};
}

Result<std::unique_ptr<GameRecorder>> GameRecorder::Start(const std::string& path) {
  using namespace std::chrono;
  const auto steady = steady_clock::now();
  const auto wall = system_clock::now();
  const std::time_t second = system_clock::to_time_t(wall);
  // to_time_t may round; the start is the whole second at or before now.
  const auto into_second = wall - system_clock::from_time_t(second);
  std::time_t whole = second;
  auto since_whole = duration_cast<steady_clock::duration>(into_second);
  if (into_second < system_clock::duration::zero()) {
    whole -= 1;
    since_whole += seconds(1);
  }
  std::tm tm{};
  localtime_r(&whole, &tm);
  char clock[32];
  std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &tm);
  // The file is written again at every key: named from the folder the player started in, whatever
  // folder the game plays in.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  std::unique_ptr<GameRecorder> recorder(new GameRecorder(
      ec ? path : absolute.string(), RecordedGame{clock, ""}, steady - since_whole));
  if (!recorder->Write()) {
    return Failure{"cannot write the recording " + path};
  }
  return recorder;
}

GameRecorder::GameRecorder(std::string path, RecordedGame game,
                           std::chrono::steady_clock::time_point start)
    : path_(std::move(path)), game_(std::move(game)), start_(start) {}

void GameRecorder::Key(uint8_t code, uint8_t second, bool is_break) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now() - start_).count();
  // Keys come from the window's thread and a break from the signals' thread: the whole of it,
  // the key's name too, under the one lock.
  std::lock_guard lock(mutex_);
  std::string name = KeyName({{code, second}, is_break, {}});
  // The line can be pasted into a shell: a character that a shell's double quotes would not keep
  // as it is goes by its number (always two digits or more here).
  if (name.size() == 1 && std::string_view("\"$`\\!'").find(name[0]) != std::string_view::npos)
    name = std::to_string(code);
  if (!game_.keys.empty()) game_.keys += ',';
  game_.keys += name + "@" + std::to_string(ms);
  if (!Write() && !failed_) {
    failed_ = true;
    std::fprintf(stderr, "kudlen: cannot write the recording %s\n", path_.c_str());
  }
}

bool GameRecorder::Write() {
  FILE* file = std::fopen(path_.c_str(), "w");
  if (!file) return false;
  const bool written = std::fputs(FormatRecordedGame(game_).c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

}  // namespace kudlen::recording
