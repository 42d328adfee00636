// What a save file is: as the game's load takes it (the status report), and strictly, for a file
// brought in from elsewhere to replace the pet (the browser's "Load save").
#include "pet/save_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "pet/pet_record.h"
#include "pet_files.h"

namespace kudlen {
namespace {

using testing::SaveFileBytes;
using testing::TestPet;

std::vector<uint8_t> Longer(std::vector<uint8_t> bytes) {
  bytes.push_back(0);
  return bytes;
}

TEST(SaveCheck, TheStrictFormTakesOnlyWhatTheGameWrites) {
  const PetRecord placeholder = TestPet(0, 0, 0, 0, {1999, 3, 5});  // a new pet: only the date
  PetRecord odd = placeholder;
  odd.Love() = 120;  // out of range, as a save may hold it: the game deals with it
  odd.Health() = -3;
  PetRecord month13 = placeholder;
  month13.ReckonMonth() = 13;
  PetRecord year2100 = placeholder;
  year2100.ReckonYear() = 2100;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool as_loaded, strict;  // taken by each form
  };
  const Case cases[] = {
      {"a new pet's placeholder", SaveFileBytes(placeholder), true, true},
      {"numbers out of range", SaveFileBytes(odd), true, true},
      {"a byte more", Longer(SaveFileBytes(odd)), true, false},
      {"61 bytes", std::vector<uint8_t>(61, 7), false, false},
      {"no bytes", {}, false, false},
      {"no date", std::vector<uint8_t>(62, 0), true, false},
      {"month 13", SaveFileBytes(month13), true, false},
      {"the year 2100", SaveFileBytes(year2100), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSaveFile(c.bytes, SaveCheck::kAsLoaded).ok(), c.as_loaded) << c.what;
    EXPECT_EQ(CheckSaveFile(c.bytes, SaveCheck::kStrict).ok(), c.strict) << c.what;
  }
  // The reason names what is wrong.
  EXPECT_NE(
      CheckSaveFile(std::vector<uint8_t>(12, 0), SaveCheck::kStrict).reason().find("12 bytes"),
      std::string::npos);
}

}  // namespace
}  // namespace kudlen
