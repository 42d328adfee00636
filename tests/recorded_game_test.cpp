// Recorded games: every key's name reads back as that key, and the file reads back as the options
// kudlen-replay plays.
#include "recording/recorded_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "keyboard/key_names.h"
#include "platform/headless/headless_services.h"
#include "replay.h"

namespace kudlen::recording {
namespace {

TEST(RecordedGame, EveryKeysNameReadsBackAsThatKey) {
  std::vector<ScriptedKey> keys = {{{}, true, {}}};
  for (int c = 1; c < 256; ++c) keys.push_back({CharacterKey(uint8_t(c)), false, {}});
  for (int c = 0; c < 256; ++c) keys.push_back({ExtendedKey(uint8_t(c)), false, {}});
  for (const ScriptedKey& key : keys) {
    const std::string name = KeyName(key);
    Result<ScriptedKey> back = ParseKey(name + "@17");
    ASSERT_TRUE(back) << "\"" << name << "\" for " << int(key.codes.code) << ", "
                      << int(key.codes.second);
    EXPECT_EQ(back->codes, key.codes) << name;
    EXPECT_EQ(back->is_break, key.is_break) << name;
    EXPECT_EQ(back->at_ms, 17) << name;
  }
}

TEST(RecordedGame, TheFileReadsBackAndNothingElseDoes) {
  const RecordedGame game{"2026-03-05 08:15:00", "x@0,right@2500,enter@4100,esc@30000"};
  const std::string text = FormatRecordedGame(game);
  EXPECT_EQ(text,
            "--clock \"2026-03-05 08:15:00\" --keys \"x@0,right@2500,enter@4100,esc@30000\"\n");
  Result<RecordedGame> back = ParseRecordedGame(text);
  ASSERT_TRUE(back) << back.reason();
  EXPECT_EQ(back->clock, game.clock);
  EXPECT_EQ(back->keys, game.keys);
  for (const char* bad :
       {"", "--keys \"x@0\" --clock \"2026-03-05 08:15:00\"", "--clock \"2026-03-05 08:15:00\"",
        "--clock \"2026-03-05 08:15:00\" --keys \"x@0",
        "--clock \"2026-03-05 08:15:00\" --keys \"x@0\" --tones /tmp/t"}) {
    EXPECT_FALSE(ParseRecordedGame(bad)) << bad;
  }
}

TEST(RecordedGame, TheRecorderWritesEveryKeyAsItComesInAShellSafeForm) {
  testing::GameDir dir(false);
  const std::string path = dir.File("game.txt");
  Result<std::unique_ptr<GameRecorder>> started = GameRecorder::Start(path);
  ASSERT_TRUE(started) << started.reason();
  GameRecorder* recorder = started->get();
  const auto read = [&] {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return *ParseRecordedGame(text.str());
  };
  EXPECT_TRUE(headless::ParseClock(read().clock)) << read().clock;
  EXPECT_EQ(read().keys, "");
  recorder->Key('x', 0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  recorder->Key(0, kKeyRight, false);
  recorder->Key('"', 0, false);
  recorder->Key('$', 0, false);
  recorder->Key(0, 0, true);
  Result<std::vector<ScriptedKey>> keys = ParseKeyList(read().keys);
  ASSERT_TRUE(keys) << keys.reason();
  ASSERT_EQ(keys->size(), 5u);
  EXPECT_EQ((*keys)[1].codes, ExtendedKey(kKeyRight));
  EXPECT_EQ((*keys)[2].codes, CharacterKey('"'));
  EXPECT_EQ((*keys)[3].codes, CharacterKey('$'));
  EXPECT_TRUE((*keys)[4].is_break);
  EXPECT_GE(*(*keys)[1].at_ms - *(*keys)[0].at_ms, 30);
  EXPECT_LT(*(*keys)[0].at_ms, 1000 + 1000) << "moments count from the clock's whole second";
  EXPECT_EQ(read().keys.find_first_of("\"$`\\!'"), std::string::npos) << read().keys;
}

TEST(RecordedGame, AFileThatCannotBeWrittenIsSaidAtTheStart) {
  testing::GameDir dir(false);
  const std::string path = dir.File("no-such-folder/game.txt");
  Result<std::unique_ptr<GameRecorder>> started = GameRecorder::Start(path);
  ASSERT_FALSE(started);
  EXPECT_NE(started.reason().find(path), std::string::npos) << started.reason();
}

}  // namespace
}  // namespace kudlen::recording
