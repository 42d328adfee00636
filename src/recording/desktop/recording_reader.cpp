// Reading a recording back: kudlen-replay --play. (The writing, which every front end uses, is
// in recorded_game.cpp.)
#include "recording/desktop/recording_reader.h"

#include <algorithm>

#include "base/clock_text.h"
#include "keyboard/key_names.h"

namespace kudlen::recording {
namespace {

// Line breaks count as space, so a first-version line that ends in one still parses once its
// trailing space is trimmed.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `--NAME "VALUE"` at the front of `text`; the value holds no quote.
std::optional<std::string> TakeOption(std::string_view& text, std::string_view name) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  const std::string head = "--" + std::string(name) + " \"";
  // The option must match exactly, with one space before the quote. `text` moves on only past what
  // has been taken, so the next call starts right after the closing quote.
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
  // The keys are looked for only after the clock has been taken, so the two options are accepted
  // in that order alone.
  std::optional<std::string> keys = clock ? TakeOption(text, "keys") : std::nullopt;
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  if (!clock || !keys || !text.empty()) return std::nullopt;
  RecordedGame game{*clock, *keys};
  // Keys are separated by commas: two keys have one comma, which gives 2. An empty list is left at
  // 0, since the sum would make it 1.
  if (!keys->empty()) game.key_count = int(std::count(keys->begin(), keys->end(), ',')) + 1;
  return game;
}

// A digit's place in kSaveDigits is its value, so upper-case letters give -1.
int HexDigit(char c) {
  const size_t at = kSaveDigits.find(c);
  return at == std::string_view::npos ? -1 : int(at);
}

// Two digits make a byte, high half first: "1f" gives 1 << 4 | 15 = 31. Empty text gives an empty
// vector, not nullopt, so the caller has to check for that itself.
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
  // Fifteen digits stay far below the int64_t limit, so the sum below cannot overflow.
  if (text.empty() || text.size() > 15) return std::nullopt;
  int64_t ms = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  return ms;
}

}  // namespace

// The flags say which line is due: version, clock, save, then keys until `end`. `key` is cleared
// on every call, so it holds a value only after a key's line has been accepted.
Result<> RecordingParser::Take(std::string_view line, std::optional<ScriptedKey>& key) {
  key.reset();
  ++number_;
  // A recording carried through a system that ends lines with CR LF reads as it was written.
  if (line.ends_with('\r')) line.remove_suffix(1);
  const auto bad = [&](const std::string& why) {
    return Failure{"line " + std::to_string(number_) + ": " + why};
  };
  if (number_ == 1) {
    if (line != kRecordingVersionLine) return bad("not a recording of this version");
    game_.save_known = true;
    return {};
  }
  if (ended_) return bad("a line after the end");
  if (!clock_) {
    if (!line.starts_with("clock ") || !ParseClock(std::string(line.substr(6))))
      return bad("want the clock, \"clock YYYY-MM-DD HH:MM:SS\"");
    game_.clock = line.substr(6);
    clock_ = true;
  } else if (!save_) {
    if (!line.starts_with("save ")) return bad("want the save, \"save none\" or its bytes");
    const std::string_view value = line.substr(5);
    if (value != "none") {
      game_.save = ParseHex(value);
      if (!game_.save || game_.save->empty() || game_.save->size() > 62)
        return bad("the save's bytes are not 1 to 62 bytes in hexadecimal");
    }
    save_ = true;
  } else if (line == "end") {
    ended_ = true;
  } else {
    // The search starts after "key ". In "key 1200 space" it finds index 8, so the moment is the 4
    // characters from index 4. A shorter line gives npos and is refused before any substr.
    const size_t space = line.find(' ', 4);
    if (!line.starts_with("key ") || space == std::string_view::npos)
      return bad("want \"key MS NAME\" or \"end\"");
    const std::optional<int64_t> ms = ParseMs(line.substr(4, space - 4));
    const std::string name(line.substr(space + 1));
    Result<ScriptedKey> parsed =
        ms ? ParseKey(name + "@" + std::to_string(*ms)) : Result<ScriptedKey>(Failure{""});
    // Two keys may share a moment; only a step back is refused. `!ms` is tested first because
    // `*ms` must not be read without a value.
    if (!ms || *ms < last_ms_ || !parsed)
      return bad("want \"key MS NAME\", MS not before the key before it, NAME a key's name");
    last_ms_ = *ms;
    // Builds the list as "space@1200,right@2500", with no comma before the first key.
    if (keys_) *keys_ += (keys_->empty() ? "" : ",") + name + "@" + std::to_string(*ms);
    ++game_.key_count;
    key = *parsed;
  }
  return {};
}

// Having the save implies that the version and clock lines passed too. Without an `end` line the
// game counts as cut even when its last line is whole.
Result<RecordedGame> RecordingParser::Finish(bool cut) {
  if (!save_) return Failure{"the recording ends before its clock and save"};
  game_.cut = cut || !ended_;
  return game_;
}

Result<RecordedGame> ParseRecordedGame(std::string_view text) {
  if (text.starts_with("kudlen recording ") && !text.starts_with(kRecordingVersionLine)) {
    return Failure{"line 1: a recording of another version (this one reads \"" +
                   std::string(kRecordingVersionLine) + "\")"};
  }
  // This tests only the beginning of the text; Take compares the whole first line, so extra
  // characters after the version are refused there.
  if (!text.starts_with(kRecordingVersionLine)) {
    if (std::optional<RecordedGame> old = ParseFirstVersion(text)) return std::move(*old);
    return Failure{"not a recorded game (want a first line \"" +
                   std::string(kRecordingVersionLine) + "\")"};
  }
  std::string keys;
  RecordingParser parser(&keys);
  // Only text up to the last line break is parsed, so the loop below finds a break each time. With
  // no break at all nothing is parsed, and Finish fails.
  const size_t whole = text.rfind('\n');
  const bool cut = whole == std::string_view::npos || whole + 1 != text.size();
  text = whole == std::string_view::npos ? std::string_view() : text.substr(0, whole + 1);
  std::optional<ScriptedKey> key;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (Result<> taken = parser.Take(text.substr(0, end), key); !taken)
      return Failure{taken.reason()};
    text.remove_prefix(end + 1);
  }
  Result<RecordedGame> game = parser.Finish(cut);
  if (game) game->keys = std::move(keys);
  return game;
}

}  // namespace kudlen::recording
