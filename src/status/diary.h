// The diary of every game, kept beside the save in the game folder as kudlen-diary.csv (and by the
// page in the browser's storage): one line a game, appended when the game ends, with the moment,
// the pet's numbers, the day's uses and how it ended (docs/file-formats.md). Made here from the
// game's end alone, and read back for the chart; the file itself is written by the front ends.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/game.h"

namespace kudlen::status {

// The diary keeps its header and its last games, at most this many lines in all.
inline constexpr int kDiaryMaxLines = 10000;
// Read at most this much of a diary (10,000 lines are about 600 KB).
inline constexpr size_t kDiaryMaxBytes = 4 << 20;

// The diary's first line: its columns.
inline constexpr std::string_view kDiaryHeader =
    "time,ended,cause,love,health,weight,age,feed,cure,play,sleep,clean,wash,new_pets";

// The line of one game's end, with its line break.
std::string DiaryLine(const GameEnd& end);

// The diary `existing` (as read, perhaps damaged or empty) with `line` appended: the header first
// when it has none, a last line without its break completed, and only its last lines kept, at most
// kDiaryMaxLines in all. What it held of other lines stays as it was.
std::string DiaryWith(std::string_view existing, std::string_view line);

// One game of the diary, read back.
struct DiaryEntry {
  Date date;
  ClockTime time;
  GameEnding how;
  std::optional<DeathCause> cause;
  bool had_pet;  // the numbers below are there
  int love, health, weight, age;
  std::array<int, kCareActionCount> uses;
  int new_pets;
};

// The games of a diary, in its order; lines that are not a game's (the header, damaged ones) are
// left out.
std::vector<DiaryEntry> ReadDiary(std::string_view text);

// "esc", "close", "death", "break", "stop".
const char* EndingName(GameEnding how);

}  // namespace kudlen::status
