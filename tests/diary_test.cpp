// The diary's lines: what a game's end writes, read back as the chart reads it; the bound of its
// lines; a damaged diary kept as it was, with the header first and the new line last.
#include "status/diary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pet_files.h"

namespace kudlen::status {
namespace {

GameEnd EndOf(GameEnding how, std::optional<DeathCause> cause, bool pet) {
  PetRecord r = testing::TestPet(50, 60, 20, 4, {2026, 3, 5});
  r.LogYear(CareAction::kFeed) = 2026;  // dated the day of the end
  r.LogMonth(CareAction::kFeed) = 3;
  r.LogDay(CareAction::kFeed) = 5;
  r.LogCount(CareAction::kFeed) = 3;
  r.LogYear(CareAction::kPlay) = 2026;  // the day before: none today
  r.LogMonth(CareAction::kPlay) = 3;
  r.LogDay(CareAction::kPlay) = 4;
  r.LogCount(CareAction::kPlay) = 7;
  GameEnd end{how, 0, {2026, 3, 5, 4}, {9, 7, 3, 0}, cause, std::nullopt, 1};
  if (pet) end.record = r;
  return end;
}

TEST(Diary, EachEndReadsBackAsWritten) {
  const struct {
    GameEnding how;
    std::optional<DeathCause> cause;
    bool pet;
    const char* line;
  } cases[] = {
      {GameEnding::kLeft, std::nullopt, true,
       "2026-03-05 09:07:03,esc,,50,60,20,4,3,0,0,0,0,0,1\n"},
      {GameEnding::kDied, CauseNewYear, true,
       "2026-03-05 09:07:03,death,a new year,50,60,20,4,3,0,0,0,0,0,1\n"},
      {GameEnding::kClosed, std::nullopt, false, "2026-03-05 09:07:03,close,,,,,,,,,,,,1\n"},
      {GameEnding::kBreak, std::nullopt, true,
       "2026-03-05 09:07:03,break,,50,60,20,4,3,0,0,0,0,0,1\n"},
      {GameEnding::kStopped, std::nullopt, true,
       "2026-03-05 09:07:03,stop,,50,60,20,4,3,0,0,0,0,0,1\n"},
  };
  for (const auto& c : cases) {
    const std::string line = DiaryLine(EndOf(c.how, c.cause, c.pet));
    EXPECT_EQ(line, c.line);
    const std::vector<DiaryEntry> read = ReadDiary(DiaryWith("", line));
    ASSERT_EQ(read.size(), 1u) << line;
    EXPECT_EQ(read[0].how, c.how) << line;
    EXPECT_EQ(read[0].cause, c.cause) << line;
    EXPECT_EQ(read[0].had_pet, c.pet) << line;
    if (c.pet) {
      EXPECT_EQ(read[0].health, 60) << line;
    }
  }
}

TEST(Diary, KeepsItsLastLinesAndWhatADamagedOneHeld) {
  const std::string line = DiaryLine(EndOf(GameEnding::kLeft, std::nullopt, true));
  std::string full = std::string(kDiaryHeader) + "\n";
  for (int i = 0; i < kDiaryMaxLines + 5; ++i)
    full += "2026-01-01 10:00:00,esc,,1,2,3,4,0,0,0,0,0,0," + std::to_string(i) + "\n";
  const std::string bounded = DiaryWith(full, line);
  EXPECT_EQ(std::count(bounded.begin(), bounded.end(), '\n'), kDiaryMaxLines);
  EXPECT_EQ(bounded.rfind(std::string(kDiaryHeader) + "\n", 0), 0u);
  EXPECT_TRUE(bounded.ends_with(line));
  // The oldest went: the last kept before the new line is the last there was.
  EXPECT_NE(bounded.find("," + std::to_string(kDiaryMaxLines + 4) + "\n"), std::string::npos);
  EXPECT_EQ(bounded.find(",0,0,0,0,0,0,6\n"), std::string::npos);
  EXPECT_EQ(ReadDiary(bounded).size(), size_t(kDiaryMaxLines - 1));

  // Damaged: no header, bytes that are no line, a last line cut short.
  const std::string damaged("\x01\xff not a game\n\0half", 19);
  const std::string mended = DiaryWith(damaged, line);
  EXPECT_EQ(mended, std::string(kDiaryHeader) + "\n" + damaged + "\n" + line);
  EXPECT_EQ(ReadDiary(mended).size(), 1u);
  for (const char* bad : {"2026-13-05 09:07:03,esc,,1,2,3,4,0,0,0,0,0,0,0",
                          "2026-03-05 09:07:03,gone,,1,2,3,4,0,0,0,0,0,0,0",
                          "2026-03-05 09:07:03,death,thirst,1,2,3,4,0,0,0,0,0,0,0",
                          "2026-03-05 09:07:03,esc,,1,x,3,4,0,0,0,0,0,0,0",
                          "2026-03-05 09:07:03,esc,,1,2,3,4,0,0,0,0,0,0"}) {
    EXPECT_TRUE(ReadDiary(bad).empty()) << bad;
  }
}

}  // namespace
}  // namespace kudlen::status
