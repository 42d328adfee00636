// "Send to another device": the pet in a link's fragment (page/pet_link.h). A link the page
// made gives back the same bytes; a link cut short, mistyped or carrying no save file is refused
// with its reason.
#include "page/pet_link.h"

#include <gtest/gtest.h>

#include <string>

#include "pet_files.h"

namespace kudlen::page {
namespace {

using kudlen::testing::SaveFileBytes;
using kudlen::testing::TestPet;

TEST(PetLink, GivesBackTheSameBytes) {
  PetRecord pet = TestPet(55, 63, 11, 4);
  pet.Health() = -300;  // any slot value travels as it is
  for (const PetRecord& p : {pet, TestPet(0, 0, 0, 0, {1999, 3, 5})}) {
    const std::vector<uint8_t> save = SaveFileBytes(p);
    const std::string fragment = PetLinkFragment(save);
    // Characters that a link, a chat program and a QR code carry unchanged.
    EXPECT_EQ(fragment.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_.="),
              std::string::npos);
    const auto linked = PetFromLinkFragment(fragment);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->why, "");
    EXPECT_EQ(linked->save, save);
  }
}

TEST(PetLink, RefusesWhatIsNotTheLinkOfAPet) {
  const std::string good = PetLinkFragment(SaveFileBytes(TestPet(55, 63, 11, 4)));
  const size_t dot = good.find('.');
  std::string mistyped = good;
  mistyped[10] = mistyped[10] == 'A' ? 'B' : 'A';
  struct Case {
    std::string fragment;
    const char* why;  // a part of the reason given
  };
  const Case cases[] = {
      {good.substr(0, dot), "damaged or cut short"},              // no check
      {good.substr(0, 40), "damaged or cut short"},               // cut in the pet
      {good.substr(0, good.size() - 1), "damaged or cut short"},  // cut in the check
      {mistyped, "does not match its check"},
      {"pet=" + good.substr(4, 10) + "!" + good.substr(15), "damaged"},
      {PetLinkFragment(std::vector<uint8_t>(61, 7)), "61 bytes"},
      {PetLinkFragment(std::vector<uint8_t>(62, 0)), "date"},
      {"pet=", "damaged or cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    const auto linked = PetFromLinkFragment(c.fragment);
    ASSERT_TRUE(linked);
    EXPECT_NE(linked->why.find(c.why), std::string::npos) << linked->why;
    EXPECT_TRUE(linked->save.empty());
  }
  // Not a pet's link at all: an ordinary visit.
  EXPECT_FALSE(PetFromLinkFragment(""));
  EXPECT_FALSE(PetFromLinkFragment("top"));
}

}  // namespace
}  // namespace kudlen::page
