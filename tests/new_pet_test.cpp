#include "pet/new_pet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/screens.h"
#include "pixels.h"
#include "png_reader.h"
#include "replay.h"
#include "screen/screen.h"

namespace kudlen {
namespace {

using testing::GameDir;
using testing::Pixel;
using testing::ReadPng;
using testing::RunReplay;
using testing::SaveFileBytes;
using testing::TestPet;

// Services that give a scripted date at each read and note every pause; the new pet reads no
// key and sounds no tone.
class FakeServices : public Services {
 public:
  explicit FakeServices(std::vector<Date> dates) : dates_(std::move(dates)) {}

  bool OpenDisplay(const Screen&, const DisplayDriver&) override { return true; }
  void CloseDisplay() override {}
  uint8_t WaitKey() override {
    ADD_FAILURE() << "a key was read";
    return 27;
  }
  void ToneOn(int) override { ADD_FAILURE() << "a tone sounded"; }
  void ToneOff() override {}
  void PauseMs(int ms) override { pauses.push_back(ms); }
  // The dates in turn; the last one stays.
  Date ReadDate() override {
    ++date_reads;
    return dates_[std::min(size_t(date_reads), dates_.size()) - 1];
  }
  ClockTime ReadClock() override { return {23, 59, 59, 99}; }
  std::optional<std::string> EnvValue(std::string_view) override { return std::nullopt; }
  void WriteText(std::string_view text) override { ADD_FAILURE() << "wrote " << text; }

  std::vector<int> pauses;
  int date_reads = 0;

 private:
  std::vector<Date> dates_;
};

// Runs the test inside a scratch directory, where the save file is written.
class InScratchDirectory {
 public:
  InScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~InScratchDirectory() { std::filesystem::current_path(previous_); }
  const GameDir& dir() const { return dir_; }

 private:
  GameDir dir_{false};
  std::filesystem::path previous_;
};

std::vector<uint8_t> Placeholder(Date created) {
  return SaveFileBytes(TestPet(0, 0, 0, 0, created));
}

// The whole new pet: every log dated as given with count 0, the starting numbers, the ReckonDate.
PetRecord NewPet(Date created, const std::vector<Date>& logs) {
  PetRecord r = TestPet(7, 42, 9, 1, created);
  for (int a = 1; a <= kCareActionCount; ++a) {
    r.LogYear(CareAction(a)) = int16_t(logs[a - 1].year);
    r.LogMonth(CareAction(a)) = int16_t(logs[a - 1].month);
    r.LogDay(CareAction(a)) = int16_t(logs[a - 1].day);
  }
  return r;
}

TEST(NewPet, EverySlotIsSetAndTheDateIsReadAnewForEachLog) {
  const Date d5{1999, 3, 5}, d6{1999, 3, 6}, eve{1999, 12, 31}, jan1{2000, 1, 1};
  struct Case {
    const char* what;
    std::vector<Date> reads;  // ReckonDate, then the six logs in menu order
    Date created;
    std::vector<Date> logs;
  } const cases[] = {
      {"one day throughout", {d5}, d5, {d5, d5, d5, d5, d5, d5}},
      {"midnight after the Feed log", {d5, d5, d6}, d5, {d5, d6, d6, d6, d6, d6}},
      {"midnight after the Sleep log", {d5, d5, d5, d5, d5, d6}, d5, {d5, d5, d5, d5, d6, d6}},
      {"a new year before the first log", {eve, jan1}, eve, {jan1, jan1, jan1, jan1, jan1, jan1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InScratchDirectory scratch;
    FakeServices io(c.reads);
    PetRecord record;
    record.slots.fill(555);  // the pet before N
    StartNewPet(io, record);
    EXPECT_EQ(record, NewPet(c.created, c.logs));
    EXPECT_EQ(io.date_reads, 7);
    EXPECT_EQ(io.pauses, std::vector<int>{});
    // The file holds only the creation date until the first save.
    EXPECT_EQ(scratch.dir().Read("kudlen.dat"), Placeholder(c.created));
  }
}

// The pixels of colour `c` that differ between two screens lie inside `boxes`, and every box has
// some.
struct Box {
  int x1, y1, x2, y2;
};
void ExpectDrawnOnlyIn(const Screen::Pixels& before, const Screen& after, int c,
                       const std::vector<Box>& boxes) {
  std::vector<int> in_box(boxes.size(), 0);
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) {
      const uint8_t px = Pixel(after, x, y);
      if (px == before[y * Screen::kWidth + x]) continue;
      if (px != c) continue;
      bool inside = false;
      for (size_t i = 0; i < boxes.size(); ++i)
        if (x >= boxes[i].x1 && x <= boxes[i].x2 && y >= boxes[i].y1 && y <= boxes[i].y2) {
          ++in_box[i];
          inside = true;
        }
      if (!inside) ADD_FAILURE() << "colour " << c << " at " << x << "," << y;
    }
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(in_box[i], 0) << "text " << i;
}

TEST(NewPet, GreetingAndItsTexts) {
  InScratchDirectory scratch;
  Screen s;
  s.SetFillColor(7);
  s.Bar(0, 0, 639, 479);
  s.SetTextStyle(kBitmapFont, 0, 2);  // as the life loop leaves it
  s.SetColor(4);
  FakeServices io({{2000, 3, 10}});
  Platform p{s, io};

  const Screen::Pixels grey = s.pixels();
  ShowGreeting(p);
  EXPECT_EQ(io.pauses, std::vector<int>{12000});
  // Below the garden all is black but the light blue first line, 22 glyphs of 16 pixels.
  for (int y = 300; y <= 479; ++y)
    for (int x = 0; x <= 639; ++x)
      ASSERT_TRUE(Pixel(s, x, y) == 0 || Pixel(s, x, y) == 9) << x << "," << y;
  for (int x = 0; x <= 639; ++x) ASSERT_EQ(Pixel(s, x, 299), grey[299 * 640 + x]) << x;
  ExpectDrawnOnlyIn(grey, s, 9, {{10, 350, 361, 365}});

  const Screen::Pixels greeted = s.pixels();
  s.SetColor(4);  // the dog's drawing leaves its own colour
  PetRecord record;
  StartNewPet(io, record);
  FinishGreeting(p);
  EXPECT_EQ(io.pauses, (std::vector<int>{12000, 25000}));
  ExpectDrawnOnlyIn(greeted, s, 9,
                    {{400, 350, 527, 365}, {10, 400, 377, 415}, {400, 400, 639, 415}});
  // Only text is added: nothing changes but to light blue.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_TRUE(Pixel(s, x, y) == greeted[y * 640 + x] || Pixel(s, x, y) == 9) << x << "," << y;
}

// Through the whole game: 12 s of greeting, the rest of the texts, 25 s more, then the menu.
TEST(NewPetRun, GreetingTimesAndPlaceholderFile) {
  GameDir dir;
  const std::string shots = std::filesystem::path(dir.path()).parent_path() / "shots";
  std::filesystem::create_directory(shots);
  testing::ReplayResult r =
      RunReplay(dir, {.clock = "1999-03-05 10:00:00",
                      .keys = "x",
                      .extra_args = {"--shots", shots, "--shot-at", "11999,12000,36999"}});
  EXPECT_EQ(r.exit_code, 3);  // waiting in the menu
  std::vector<uint8_t> placeholder(56, 0);
  placeholder.insert(placeholder.end(), {0xCF, 0x07, 0x03, 0x00, 0x05, 0x00});
  EXPECT_EQ(dir.Read("kudlen.dat"), placeholder);

  // Whether the light blue of the second greeting text is on the screen at each moment.
  auto shows_second_text = [&](int ms) {
    auto px = ReadPng(shots + "/at-" + std::to_string(ms) + ".png");
    EXPECT_TRUE(px) << ms;
    if (!px) return false;
    for (int y = 350; y <= 365; ++y)
      for (int x = 400; x <= 527; ++x)
        if ((*px)[y * 640 + x] == 9) return true;
    return false;
  };
  EXPECT_FALSE(shows_second_text(11999));
  EXPECT_TRUE(shows_second_text(12000));
  EXPECT_TRUE(shows_second_text(36999));
}

// Esc at the first menu pass saves the new pet whole; the Esc tones begin at 37 s.
TEST(NewPetRun, FirstSaveHoldsTheStartingValues) {
  GameDir dir;
  testing::ReplayResult r = RunReplay(dir, {.clock = "1999-03-05 10:00:00", .keys = "x,esc"});
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.tones.empty());
  EXPECT_EQ(r.tones.front(), (SpeakerSwitch{37000, 300}));
  const Date d5{1999, 3, 5};
  EXPECT_EQ(dir.Read("kudlen.dat"), SaveFileBytes(NewPet(d5, {d5, d5, d5, d5, d5, d5})));
}

// N abandons a fed pet: the next life greets again and starts every slot anew.
TEST(NewPetRun, AbandonedPetIsReplacedWhole) {
  GameDir dir;
  testing::ReplayResult r =
      RunReplay(dir, {.clock = "1999-03-05 10:00:00", .keys = "x,enter,n,esc"});
  EXPECT_EQ(r.exit_code, 0);
  const Date d5{1999, 3, 5};
  EXPECT_EQ(dir.Read("kudlen.dat"), SaveFileBytes(NewPet(d5, {d5, d5, d5, d5, d5, d5})));
}

}  // namespace
}  // namespace kudlen
