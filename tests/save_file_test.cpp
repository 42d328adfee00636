#include <gtest/gtest.h>

#include "replay.h"

using namespace kudlen::testing;

// A first start writes the placeholder, Esc then saves the record.
TEST(SaveFile, FirstStartWritesPlaceholderAndEscSaves) {
  GameDir dir;
  ReplayResult r = RunReplay(dir, {.clock = "1999-03-05 10:00:00", .keys = "x"});
  EXPECT_EQ(r.exit_code, 3);
  std::vector<uint8_t> expected(56, 0);
  expected.insert(expected.end(), {0xCF, 0x07, 0x03, 0x00, 0x05, 0x00});
  EXPECT_EQ(dir.Read("kudlen.dat"), expected);
}
