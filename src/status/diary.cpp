/*
 * Turns a game's end into one line of comma-separated text, joins that line to an existing diary,
 * and reads such lines back into entries. Writer and reader share one layout of 14 fields: the
 * moment, the ending, the cause, four pet numbers, six action counts and the new pets. A change to
 * that layout has to be made in DiaryLine, ReadLine and the header together. Everything here works
 * on text in memory.
 */
#include "status/diary.h"

#include <charconv>

#include "status/pet_status.h"
#include "status/text_format.h"

namespace kudlen::status {
namespace {

constexpr std::array<GameEnding, 5> kEndings = {GameEnding::kLeft, GameEnding::kClosed,
                                                GameEnding::kDied, GameEnding::kBreak,
                                                GameEnding::kStopped};
constexpr std::array<DeathCause, 3> kCauses = {CauseHunger, CauseIllness, CauseNewYear};

// Empty parts are kept, as the field positions depend on them: "a,,b" gives three parts and ""
// gives one empty part. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(by);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The number must fill the whole field: "12x", an empty field and a value too large for an int are
// all refused.
bool Number(std::string_view text, int* out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<DiaryEntry> ReadLine(std::string_view line) {
  // A diary saved with CRLF line ends would otherwise carry the '\r' into the last number and lose
  // every line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> f = Split(line, ',');
  if (f.size() != 14) return std::nullopt;
  DiaryEntry e{};
  // The length and the separators are checked first, so that the fixed substr positions below are
  // within the field, as in "2025-01-31 07:05:09".
  if (f[0].size() != 19 || f[0][4] != '-' || f[0][7] != '-' || f[0][10] != ' ' || f[0][13] != ':' ||
      f[0][16] != ':')
    return std::nullopt;
  int second = 0;
  if (!Number(f[0].substr(0, 4), &e.date.year) || !Number(f[0].substr(5, 2), &e.date.month) ||
      !Number(f[0].substr(8, 2), &e.date.day) || !Number(f[0].substr(11, 2), &e.time.hour) ||
      !Number(f[0].substr(14, 2), &e.time.minute) || !Number(f[0].substr(17, 2), &second))
    return std::nullopt;
  e.time.second = second;
  if (e.date.month < 1 || e.date.month > 12 || e.date.day < 1 || e.date.day > 31 ||
      e.time.hour > 23 || e.time.minute > 59 || second > 59)
    return std::nullopt;
  bool known = false;
  // Compared with the very words DiaryLine writes, so a renamed ending makes lines already written
  // under the old name unreadable.
  for (GameEnding how : kEndings)
    if (f[1] == EndingName(how)) e.how = how, known = true;
  if (!known) return std::nullopt;
  if (!f[2].empty()) {
    for (DeathCause cause : kCauses)
      if (f[2] == CauseName(cause)) e.cause = cause;
    if (!e.cause) return std::nullopt;
  }
  // The love field alone decides whether there was a pet. Without one, fields 3 to 12 are not
  // parsed and the numbers keep the zeros of `e{}`.
  e.had_pet = !f[3].empty();
  int* numbers[] = {&e.love, &e.health, &e.weight, &e.age};
  for (int i = 0; i < 4; ++i)
    if (e.had_pet && !Number(f[3 + i], numbers[i])) return std::nullopt;
  for (int i = 0; i < kCareActionCount; ++i)
    if (e.had_pet && !Number(f[7 + i], &e.uses[i])) return std::nullopt;
  if (!Number(f[13], &e.new_pets)) return std::nullopt;
  return e;
}

}  // namespace

const char* EndingName(GameEnding how) {
  switch (how) {
    case GameEnding::kLeft:
      return "esc";
    case GameEnding::kClosed:
      return "close";
    case GameEnding::kDied:
      return "death";
    case GameEnding::kBreak:
      return "break";
    case GameEnding::kStopped:
      break;
  }
  return "stop";
}

std::string DiaryLine(const GameEnd& end) {
  std::string line = Printf("%04d-%02d-%02d %02d:%02d:%02d,%s,%s", end.date.year, end.date.month,
                            end.date.day, end.time.hour, end.time.minute, end.time.second,
                            EndingName(end.how), end.cause ? CauseName(*end.cause) : "");
  if (end.record) {
    const PetRecord& r = *end.record;
    line += Printf(",%d,%d,%d,%d", r.Love(), r.Health(), r.Weight(), r.Age());
    for (int a = 1; a <= kCareActionCount; ++a) {
      const CareAction action = CareAction(a);
      // An action's log keeps the date of its last count, so a count from an earlier day must be
      // written as 0 for this one.
      const bool today = r.Slot(PetRecord::LogSlot(action, 0)) == end.date.year &&
                         r.Slot(PetRecord::LogSlot(action, 1)) == end.date.month &&
                         r.Slot(PetRecord::LogSlot(action, 2)) == end.date.day;
      line += Printf(",%d", today ? r.Slot(PetRecord::LogSlot(action, 3)) : 0);
    }
  } else {
    // Ten empty fields stand for the four numbers and six counts, so that new_pets is still field
    // 13, counted from 0.
    line += ",,,,,,,,,,";
  }
  return line + Printf(",%d\n", end.new_pets);
}

std::string DiaryWith(std::string_view existing, std::string_view line) {
  std::vector<std::string_view> parts = Split(existing, '\n');
  // Text ending in a line break splits into a last empty part; kept, it would become a blank line.
  // An empty diary is reduced to no parts at all.
  if (!parts.empty() && parts.back().empty()) parts.pop_back();  // after the last break
  // An existing header is skipped because a fresh one is always written below. With a header and
  // 9,999 games, 10,000 - 1 + 2 exceeds the limit, so `first` becomes 2: the oldest game goes, and
  // 9,998 games, the header and the new line make 10,000.
  size_t first = !parts.empty() && parts.front() == kDiaryHeader ? 1 : 0;
  // The header and the new line besides: the last lines that leave room for both.
  if (parts.size() - first + 2 > size_t(kDiaryMaxLines)) first = parts.size() + 2 - kDiaryMaxLines;
  std::string text(kDiaryHeader);
  text += '\n';
  for (size_t i = first; i < parts.size(); ++i) (text += parts[i]) += '\n';
  return text += line;
}

// The header needs no special case: it has 14 fields, but "time" is not 19 characters long.
std::vector<DiaryEntry> ReadDiary(std::string_view text) {
  std::vector<DiaryEntry> entries;
  for (std::string_view line : Split(text, '\n'))
    if (std::optional<DiaryEntry> e = ReadLine(line)) entries.push_back(*e);
  return entries;
}

}  // namespace kudlen::status
