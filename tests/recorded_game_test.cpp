// Recorded games: every key's name reads back as that key; what the recorder writes reads back, a
// cut recording plays up to its last whole line, and anything else is refused; a file is read
// line by line, its keys again as they are played, as its text is read whole; the file is written
// a whole line at a time, so that a full disk or a kill leaves every line before it whole.
#include "recording/recorded_game.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "keyboard/key_names.h"
#include "platform/headless/headless_services.h"
#include "recording/desktop/game_recorder.h"
#include "recording/desktop/play_setup.h"
#include "recording/desktop/recording_reader.h"
#include "replay.h"

namespace kudlen::recording {
namespace {

TEST(RecordedGame, EveryKeysNameReadsBackAsThatKey) {
  std::vector<ScriptedKey> keys = {{{}, true, {}}};
  // Characters start at 1 because code 0 marks an extended key, whose own code is the second byte.
  // With the break that makes 1 + 255 + 256 = 512 keys.
  for (int c = 1; c < 256; ++c) keys.push_back({CharacterKey(uint8_t(c)), false, {}});
  for (int c = 0; c < 256; ++c) keys.push_back({ExtendedKey(uint8_t(c)), false, {}});
  for (const ScriptedKey& key : keys) {
    const std::string name = KeyName(key);
    // The loop also passes '@' itself, so its name has to stay distinct from the separator before
    // the moment.
    Result<ScriptedKey> back = ParseKey(name + "@17");
    ASSERT_TRUE(back) << "\"" << name << "\" for " << int(key.codes.code) << ", "
                      << int(key.codes.second);
    EXPECT_EQ(back->codes, key.codes) << name;
    EXPECT_EQ(back->is_break, key.is_break) << name;
    EXPECT_EQ(back->at_ms, 17) << name;
  }
}

// A sink into a string, as the page's download would collect the lines.
class StringSink : public RecordingSink {
 public:
  // Takes a text whole or not at all: a refused one leaves text_ and lines_ as they were, as if
  // the disk had no room for it.
  bool Append(std::string_view text) override {
    if (refuse_after_ >= 0 && lines_ >= refuse_after_) return false;
    text_ += text;
    ++lines_;
    return true;
  }
  std::string text_;
  // Counts accepted Append calls, not line breaks: the recording's start holds three lines but
  // arrives in one call and counts as 1.
  int lines_ = 0;
  // Negative means never refuse. With 2, the start and one key are taken and the next call is
  // refused.
  int refuse_after_ = -1;
};

TEST(RecordedGame, WhatTheRecorderWritesReadsBack) {
  std::vector<uint8_t> save(62);
  // 37 is odd, so all 62 bytes differ modulo 256 and a byte that is lost, swapped or shifted
  // shows. Byte 7, for instance, is 259 - 256 = 3.
  for (size_t i = 0; i < save.size(); ++i) save[i] = uint8_t(i * 37);
  for (const std::optional<std::vector<uint8_t>>& start :
       {std::optional(save), std::optional<std::vector<uint8_t>>()}) {
    StringSink sink;
    Recorder recorder(sink);
    ASSERT_TRUE(recorder.Start("2026-03-05 08:15:00", start));
    ASSERT_TRUE(recorder.Key(0, 'x', 0, false));
    ASSERT_TRUE(recorder.Key(2500, 0, kKeyRight, false));
    // Two keys at the same moment are allowed and keep their order. The comma goes by name because
    // a bare one separates the keys in the list.
    ASSERT_TRUE(recorder.Key(2500, ',', 0, false));
    ASSERT_TRUE(recorder.Key(4100, 0, 0, true));
    ASSERT_TRUE(recorder.End());
    EXPECT_FALSE(recorder.Key(5000, 'x', 0, false)) << "nothing after the end";
    Result<RecordedGame> back = ParseRecordedGame(sink.text_);
    ASSERT_TRUE(back) << back.reason() << "\n" << sink.text_;
    EXPECT_EQ(back->clock, "2026-03-05 08:15:00");
    EXPECT_EQ(back->keys, "x@0,right@2500,comma@2500,ctrl+break@4100");
    EXPECT_EQ(back->key_count, 4);
    EXPECT_TRUE(back->save_known);
    // Compares the optionals themselves, so a game started without a save has to read back as no
    // save, not as an empty one.
    EXPECT_EQ(back->save, start);
    EXPECT_FALSE(back->cut);
  }
  StringSink sink;
  Recorder recorder(sink);
  ASSERT_TRUE(recorder.Start("2026-03-05 08:15:00", std::nullopt));
  EXPECT_EQ(sink.text_, "kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\n");
  recorder.Key(1200, 0, kKeyF1, false);
  // One call for the start and one for the key. Were the recorder holding keys back until End,
  // this would still be 1.
  EXPECT_EQ(sink.lines_, 2) << "each key is handed to the sink as it comes";
  EXPECT_TRUE(sink.text_.ends_with("\nkey 1200 f1\n")) << sink.text_;
}

// A sink that refuses a line (a full disk) ends the recording there: no later key is written, so
// that the recording never skips one.
TEST(RecordedGame, ARefusedLineEndsTheRecording) {
  StringSink sink;
  // The start is call one and 'x' call two, so 'y' is the first to be refused.
  sink.refuse_after_ = 2;
  Recorder recorder(sink);
  ASSERT_TRUE(recorder.Start("2026-03-05 08:15:00", std::nullopt));
  EXPECT_TRUE(recorder.Key(10, 'x', 0, false));
  EXPECT_FALSE(recorder.Key(20, 'y', 0, false));
  // The sink would take lines again from here, so the refusals below come from the recorder, which
  // remembers its failure. Writing 'z' now would leave a recording that silently lacks 'y'.
  sink.refuse_after_ = -1;
  EXPECT_FALSE(recorder.Key(30, 'z', 0, false));
  EXPECT_FALSE(recorder.End());
  EXPECT_TRUE(recorder.failed());
  Result<RecordedGame> back = ParseRecordedGame(sink.text_);
  ASSERT_TRUE(back) << back.reason();
  // End was refused as well, so there is no end line and the text reads as cut after 'x'.
  EXPECT_EQ(back->keys, "x@10");
  EXPECT_TRUE(back->cut);
}

TEST(RecordedGame, CutRecordingsPlayUpToTheirLastWholeLine) {
  const std::string head = "kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\n";
  struct {
    const char* what;
    std::string text;
    std::string keys;
    bool cut;
  } cases[] = {
      {"whole", head + "key 5 x\nend\n", "x@5", false},
      {"no end line", head + "key 5 x\nkey 9 y\n", "x@5,y@9", true},
      {"cut in a line", head + "key 5 x\nkey 9 ri", "x@5", true},
      {"cut in the end line", head + "key 5 x\nen", "x@5", true},
      {"no key at all", head, "", true},
      {"the first version", "--clock \"2026-03-05 08:15:00\" --keys \"x@0,esc@30\"\n", "x@0,esc@30",
       false},
      {"lines ended by CR LF",
       "kudlen recording 2\r\nclock 2026-03-05 08:15:00\r\nsave none\r\nkey 5 x\r\nend\r\n", "x@5",
       false},
      // A window left open for weeks: moments past 2^31 ms, as the recorder writes them.
      {"moments past 24.8 days", head + "key 2147483648 x\nkey 3000000000000 esc\nend\n",
       "x@2147483648,esc@3000000000000", false},
  };
  for (const auto& c : cases) {
    Result<RecordedGame> back = ParseRecordedGame(c.text);
    ASSERT_TRUE(back) << c.what << ": " << back.reason();
    EXPECT_TRUE(ParseKeyList(back->keys)) << c.what << ": the keys do not play";
    EXPECT_EQ(back->keys, c.keys) << c.what;
    EXPECT_EQ(back->cut, c.cut) << c.what;
  }
}

TEST(RecordedGame, AnythingElseIsRefusedWithItsLine) {
  const std::string head = "kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\n";
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "not a recorded game"},
      {"garbage\n", "not a recorded game"},
      {"kudlen recording 3\n", "line 1"},
      {"kudlen recording 2\nsave none\n", "line 2"},
      {"kudlen recording 2\nclock 2026-03-05  08:15:00\nsave none\n", "line 2"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\n", "ends before its clock and save"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave 0g\n", "line 3"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave 123\n", "line 3"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave "
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000\n",
       "line 3"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\nkey 9 x\nkey 5 y\n", "line 5"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\nkey 9 entr\n", "line 4"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\nkey -9 x\n", "line 4"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\nkey 9\n", "line 4"},
      {"kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\nend\nkey 9 x\n", "line 5"},
      {"--clock \"2026-03-05 08:15:00\" --keys \"x@0\" --tones /elsewhere\n",
       "not a recorded game"},
  };
  for (const auto& c : cases) {
    const Result<RecordedGame> back = ParseRecordedGame(c.text);
    ASSERT_FALSE(back) << c.text;
    EXPECT_NE(back.reason().find(c.error), std::string::npos) << c.text << ": " << back.reason();
  }
}

// A key as --keys would name it, with its moment.
std::string Named(const ScriptedKey& key) {
  return (key.is_break ? std::string("break") : KeyName(key)) + "@" +
         std::to_string(key.at_ms.value_or(-1));
}

// Every recording of the two tables above, and a long one, read from a file (ReadRecording, then
// its keys as the game asks for them): the same game, keys and refusals as the text read whole.
TEST(RecordedGame, AFileIsReadAsItsTextIs) {
  testing::GameDir dir(false);
  const std::string head = "kudlen recording 2\nclock 2026-03-05 08:15:00\nsave 0102\n";
  std::string long_game = head;
  for (int i = 0; i < 20000; ++i) long_game += "key " + std::to_string(100 * i) + " right\n";
  const std::string texts[] = {
      head + "key 5 x\nend\n",
      head + "key 5 x\nkey 9 y\n",
      head + "key 5 x\nkey 9 ri",
      head + "key 5 x\nen",
      head,
      long_game + "end\n",
      long_game + "key 1",
      "--clock \"2026-03-05 08:15:00\" --keys \"x@0,esc@30\"\n",
      "",
      "garbage\n",
      "kudlen recording 3\n",
      "kudlen recording 2",
      "kudlen recording 2x\n",
      "kudlen recording 2\nsave none\n",
      head + "key 9 x\nkey 5 y\n",
      head + "end\nkey 9 x\n",
      long_game + "key 9 x\n",
  };
  const std::string path = dir.File("game.txt");
  for (const std::string& text : texts) {
    const std::string what = text.substr(0, 60);
    std::ofstream(path, std::ios::binary) << text;
    const Result<RecordedGame> whole = ParseRecordedGame(text);
    const Result<RecordedGame> read = ReadRecording(path);
    ASSERT_EQ(bool(read), bool(whole)) << what << ": " << (read ? whole.reason() : read.reason());
    if (!whole) {
      EXPECT_EQ(read.reason(), path + ": " + whole.reason()) << what;
      continue;
    }
    EXPECT_EQ(read->clock, whole->clock) << what;
    EXPECT_EQ(read->save, whole->save) << what;
    EXPECT_EQ(read->save_known, whole->save_known) << what;
    EXPECT_EQ(read->cut, whole->cut) << what;
    EXPECT_EQ(read->key_count, whole->key_count) << what;
    std::vector<std::string> played;
    if (read->file) {
      EXPECT_EQ(read->keys, "") << what << ": its keys are not kept";
      RecordedKeys keys(*read);
      while (std::optional<ScriptedKey> key = keys.Next()) played.push_back(Named(*key));
      EXPECT_FALSE(keys.changed()) << what;
    } else {
      const Result<std::vector<ScriptedKey>> list = ParseKeyList(read->keys);
      for (const ScriptedKey& key : *list) played.push_back(Named(key));
    }
    std::vector<std::string> want;
    const Result<std::vector<ScriptedKey>> list = ParseKeyList(whole->keys);
    for (const ScriptedKey& key : *list) want.push_back(Named(key));
    EXPECT_EQ(played, want) << what;
  }
}

// A recording changed after it was checked gives the keys it still holds as they were, and says
// that it changed; one that grew gives only the keys it was checked with.
TEST(RecordedGame, AFileChangedWhileItIsPlayedEndsItsKeysThere) {
  testing::GameDir dir(false);
  const std::string path = dir.File("game.txt");
  const std::string head = "kudlen recording 2\nclock 2026-03-05 08:15:00\nsave none\n";
  const std::string game = head + "key 5 x\nkey 9 y\nkey 12 z\nend\n";
  struct {
    const char* what;
    std::string then;
    std::vector<std::string> keys;
    bool changed;
  } cases[] = {
      {"the same", game, {"x@5", "y@9", "z@12"}, false},
      {"grown", head + "key 5 x\nkey 9 y\nkey 12 z\nkey 14 w\n", {"x@5", "y@9", "z@12"}, false},
      {"cut short", head + "key 5 x\n", {"x@5"}, true},
      {"a key made wrong", head + "key 5 x\nkey 3 y\nkey 12 z\nend\n", {"x@5"}, true},
      {"emptied", "", {}, true},
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << game;
    const Result<RecordedGame> read = ReadRecording(path);
    ASSERT_TRUE(read) << read.reason();
    {
      // Written in place, as an editor or a second recorder would: the same open file.
      std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::trunc);
      out << c.then;
    }
    RecordedKeys keys(*read);
    std::vector<std::string> played;
    while (std::optional<ScriptedKey> key = keys.Next()) played.push_back(Named(*key));
    EXPECT_EQ(played, c.keys) << c.what;
    EXPECT_EQ(keys.changed(), c.changed) << c.what;
  }
}

// Gives the file's bytes unchanged. A file that cannot be opened gives an empty string, which
// ParseRecordedGame refuses as not a recorded game.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RecordedGame, TheRecorderWritesEveryKeyAsItComes) {
  testing::GameDir dir(false);
  const std::string path = dir.File("game.txt");
  Result<std::unique_ptr<GameRecorder>> started =
      GameRecorder::Start(path, OutputRule(), std::vector<uint8_t>(62, 1));
  ASSERT_TRUE(started) << started.reason();
  GameRecorder* recorder = started->get();
  const auto read = [&] { return *ParseRecordedGame(Slurp(path)); };
  EXPECT_TRUE(headless::ParseClock(read().clock)) << read().clock;
  EXPECT_EQ(read().keys, "");
  EXPECT_EQ(read().save, std::vector<uint8_t>(62, 1));
  recorder->Key({KeyPress::kCodes, CharacterKey('x')});
  EXPECT_EQ(read().key_count, 1) << "written at once";
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  recorder->Key({KeyPress::kCodes, ExtendedKey(kKeyRight)});
  recorder->Key({KeyPress::kCodes, CharacterKey('"')});
  recorder->Key({KeyPress::kBreak});
  EXPECT_TRUE(read().cut);
  const Result<> finished = recorder->Finish();
  ASSERT_TRUE(finished) << finished.reason();
  EXPECT_FALSE(read().cut);
  Result<std::vector<ScriptedKey>> keys = ParseKeyList(read().keys);
  ASSERT_TRUE(keys) << keys.reason();
  ASSERT_EQ(keys->size(), 4u);
  EXPECT_EQ((*keys)[1].codes, ExtendedKey(kKeyRight));
  EXPECT_EQ((*keys)[2].codes, CharacterKey('"'));
  EXPECT_TRUE((*keys)[3].is_break);
  EXPECT_GE(*(*keys)[1].at_ms - *(*keys)[0].at_ms, 30);
  EXPECT_LT(*(*keys)[0].at_ms, 1000 + 1000) << "moments count from the clock's whole second";
  EXPECT_EQ(dir.List(), std::vector<std::string>{"game.txt"});
}

TEST(RecordedGame, AFileThatCannotBeWrittenIsSaidAtTheStart) {
  testing::GameDir dir(false);
  const std::string path = dir.File("no-such-folder/game.txt");
  const Result<std::unique_ptr<GameRecorder>> started =
      GameRecorder::Start(path, OutputRule(), std::nullopt);
  // The missing folder has to show here, before a game is played, and not at the first key.
  ASSERT_FALSE(started);
  EXPECT_NE(started.reason().find(path), std::string::npos) << started.reason();
}

// Runs `record` in a child process (with a file size limit, when given) and gives how it ended:
// its exit code, or 128 + the signal that ended it.
int InChild(const std::function<void()>& record, rlim_t size_limit = RLIM_INFINITY,
            int kill_after_us = -1) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit = {size_limit, size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error instead, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    record();
    // _exit keeps the child from running the parent's remaining tests or flushing its copied
    // output buffers.
    _exit(0);
  }
  if (kill_after_us >= 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(kill_after_us));
    // A child that has already ended keeps its process id until waitpid below, so the signal
    // cannot reach another process.
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A full disk (the file size limit) during the recording: every line before it stays whole, the
// line it stopped stays out, and the recording reads as cut after its last whole key.
TEST(RecordedGame, AFullDiskLeavesEveryLineBeforeItWhole) {
  testing::GameDir dir(false);
  const std::string path = dir.File("game.txt");
  const size_t limit = FormatRecordingStart("2026-03-05 08:15:00", std::nullopt).size() + 40;
  EXPECT_EQ(InChild(
                [&] {
                  auto recorder = GameRecorder::Start(path, OutputRule(), std::nullopt);
                  if (!recorder) _exit(10);
                  for (int i = 0; i < 50; ++i)
                    (*recorder)->Key({KeyPress::kCodes, ExtendedKey(kKeyRight)});
                  _exit((*recorder)->Finish() ? 11 : 12);
                },
                limit),
            12);
  const std::string text = Slurp(path);
  EXPECT_LE(text.size(), limit);
  EXPECT_TRUE(text.ends_with("right\n")) << text;
  Result<RecordedGame> back = ParseRecordedGame(text);
  ASSERT_TRUE(back) << back.reason();
  EXPECT_TRUE(back->cut);
  EXPECT_GE(back->key_count, 1);
  // The start itself on a full disk: nothing is left under the file's name.
  EXPECT_EQ(
      InChild(
          [&] {
            _exit(GameRecorder::Start(dir.File("full.txt"), OutputRule(), std::nullopt) ? 11 : 10);
          },
          20),
      10);
  EXPECT_FALSE(dir.Exists("full.txt"));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"game.txt"});
}

// Real kills during the recording: a process records keys as fast as it can and is killed by
// SIGKILL at random moments. The file is always a recording of whole lines, cut after its last.
TEST(RecordedGame, SigkillDuringTheRecordingLeavesWholeLines) {
  testing::GameDir dir(false);
  const std::string path = dir.File("game.txt");
  std::mt19937 random(20261220);
  int keys = 0;
  for (int i = 0; i < 100; ++i) {
    const int how = InChild(
        [&] {
          auto recorder = GameRecorder::Start(path, OutputRule(), std::nullopt);
          if (!recorder) _exit(10);
          for (;;) (*recorder)->Key({KeyPress::kCodes, ExtendedKey(kKeyLeft)});
        },
        RLIM_INFINITY, int(random() % 4000));
    ASSERT_EQ(how, 128 + SIGKILL);
    if (!dir.Exists("game.txt")) continue;  // killed before the start was in place
    const std::string text = Slurp(path);
    Result<RecordedGame> back = ParseRecordedGame(text);
    ASSERT_TRUE(back) << "kill " << i << ": " << back.reason();
    EXPECT_TRUE(back->cut);
    keys += back->key_count;
  }
  std::printf("100 kills during recordings, %d whole key lines in what they left\n", keys);
}

}  // namespace
}  // namespace kudlen::recording
