// The game's icon, made from the title picture at every size the desktop asks for.
#include "frontend/title_icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "driver/screens.h"

namespace kudlen::testing {
namespace {

TEST(TitleIcon, EverySizeShowsTheSixLettersInSolidColours) {
  auto title = std::make_unique<Screen>();
  ShowOpeningPicture(*title);
  for (int size : {32, 48, 64, 128, 256}) {
    const std::vector<uint8_t> icon = frontend::TitleIcon(title->pixels(), size);
    ASSERT_EQ(icon.size(), size_t(size) * size);
    auto at = [&](int x, int y) {
      return x < 0 || y < 0 || x >= size || y >= size ? 0 : icon[y * size + x];
    };
    std::set<int> colours(icon.begin(), icon.end());
    for (int letter : {10, 6, 15, 5, 9, 12})  // K U D L E N
      EXPECT_TRUE(colours.count(letter)) << size << ": no pixel of colour " << letter;
    EXPECT_EQ(at(0, 0) | at(size - 1, 0) | at(0, size - 1) | at(size - 1, size - 1), 0) << size;
    // A checkered fill shrunk point by point breaks into lone dots; the icon's fills are solid.
    int lone = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (at(x, y) != 0 && !at(x - 1, y) && !at(x + 1, y) && !at(x, y - 1) && !at(x, y + 1))
          ++lone;
    EXPECT_EQ(lone, 0) << size;
  }
}

}  // namespace
}  // namespace kudlen::testing
