// The speaker log's one format: what the writer writes the reader gives back, and a line the
// reader cannot take stops it with the line's number instead of giving a log without tones.
#include "speaker/speaker_log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kudlen {
namespace {

TEST(SpeakerLog, TheReaderGivesBackWhatTheWriterWrote) {
  const std::vector<SpeakerSwitch> log = {{0, 300}, {1000, 0}, {1000.5, 400}, {2250.125, 0}};
  std::string text;
  for (const SpeakerSwitch& s : log) text += FormatSpeakerSwitch(s) + "\n";
  EXPECT_EQ(text, "0.000 on 300\n1000.000 off\n1000.500 on 400\n2250.125 off\n");
  const Result<std::vector<SpeakerSwitch>> back = ParseSpeakerLog(text);
  ASSERT_TRUE(back) << back.reason();
  EXPECT_EQ(*back, log);
  EXPECT_EQ(SpeakerTones(log), (std::vector<SpeakerTone>{{300, 1000}, {400, 1249.625}}));
}

TEST(SpeakerLog, ALineThatIsNotASwitchStopsTheReader) {
  for (const char* bad : {"250 on 50", "250.000 on", "250.000 on 0", "250.000 on 50Hz",
                          "250.000 of", "250.00 off", "-1.000 off", "", "250.000  off"}) {
    const std::string text = std::string("0.000 on 50\n") + bad + "\n";
    const Result<std::vector<SpeakerSwitch>> read = ParseSpeakerLog(text);
    ASSERT_FALSE(read) << "read \"" << bad << "\" as a switch";
    EXPECT_NE(read.reason().find("line 2"), std::string::npos) << read.reason();
  }
}

}  // namespace
}  // namespace kudlen
