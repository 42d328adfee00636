// Reading a recording back: kudlen-replay --play. (The writing, which every front end uses, is
// in recorded_game.cpp.)
#include "recording/desktop/recording_reader.h"

#include <algorithm>

#include "keyboard/key_names.h"
#include "platform/headless/headless_services.h"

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

// The first version: one line, `--clock "..." --keys "..."`.
std::optional<RecordedGame> ParseFirstVersion(std::string_view text) {
  std::optional<std::string> clock = TakeOption(text, "clock");
  std::optional<std::string> keys = clock ? TakeOption(text, "keys") : std::nullopt;
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  if (!clock || !keys || !text.empty()) return std::nullopt;
  RecordedGame game{*clock, *keys};
  if (!keys->empty()) game.key_count = int(std::count(keys->begin(), keys->end(), ',')) + 1;
  return game;
}

int HexDigit(char c) {
  const size_t at = kSaveDigits.find(c);
  return at == std::string_view::npos ? -1 : int(at);
}

std::optional<std::vector<uint8_t>> ParseHex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(uint8_t(high << 4 | low));
  }
  return bytes;
}

// A whole number of milliseconds, digits only.
std::optional<int64_t> ParseMs(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  int64_t ms = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  return ms;
}

}  // namespace

Result<RecordedGame> ParseRecordedGame(std::string_view text) {
  if (text.starts_with("kudlen recording ") && !text.starts_with(kRecordingVersionLine)) {
    return Failure{"line 1: a recording of another version (this one reads \"" +
                   std::string(kRecordingVersionLine) + "\")"};
  }
  if (!text.starts_with(kRecordingVersionLine)) {
    if (std::optional<RecordedGame> old = ParseFirstVersion(text)) return std::move(*old);
    return Failure{"not a recorded game (want a first line \"" +
                   std::string(kRecordingVersionLine) + "\")"};
  }
  RecordedGame game;
  game.save_known = true;
  const size_t whole = text.rfind('\n');
  game.cut = whole == std::string_view::npos || whole + 1 != text.size();
  text = whole == std::string_view::npos ? std::string_view() : text.substr(0, whole + 1);
  int number = 0;
  bool clock = false, save = false, ended = false;
  int64_t last_ms = 0;
  const auto bad = [&](const std::string& why) {
    return Failure{"line " + std::to_string(number) + ": " + why};
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++number;
    // A recording carried through a system that ends lines with CR LF reads as it was written.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (number == 1) {
      if (line != kRecordingVersionLine) return bad("not a recording of this version");
      continue;
    }
    if (ended) return bad("a line after the end");
    if (!clock) {
      if (!line.starts_with("clock ") || !headless::ParseClock(std::string(line.substr(6))))
        return bad("want the clock, \"clock YYYY-MM-DD HH:MM:SS\"");
      game.clock = line.substr(6);
      clock = true;
    } else if (!save) {
      if (!line.starts_with("save ")) return bad("want the save, \"save none\" or its bytes");
      const std::string_view value = line.substr(5);
      if (value != "none") {
        game.save = ParseHex(value);
        if (!game.save || game.save->empty() || game.save->size() > 62)
          return bad("the save's bytes are not 1 to 62 bytes in hexadecimal");
      }
      save = true;
    } else if (line == "end") {
      ended = true;
    } else {
      const size_t space = line.find(' ', 4);
      if (!line.starts_with("key ") || space == std::string_view::npos)
        return bad("want \"key MS NAME\" or \"end\"");
      const std::optional<int64_t> ms = ParseMs(line.substr(4, space - 4));
      const std::string name(line.substr(space + 1));
      if (!ms || *ms < last_ms || !ParseKey(name + "@" + std::to_string(*ms)))
        return bad("want \"key MS NAME\", MS not before the key before it, NAME a key's name");
      last_ms = *ms;
      game.keys += (game.keys.empty() ? "" : ",") + name + "@" + std::to_string(*ms);
      ++game.key_count;
    }
  }
  if (!save) {
    return Failure{"the recording ends before its clock and save"};
  }
  game.cut = game.cut || !ended;
  return game;
}

}  // namespace kudlen::recording
