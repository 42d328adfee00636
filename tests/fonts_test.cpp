// The two fonts: the 8 x 8 bitmap font's glyphs, the LITT.CHR file (its checks against damaged
// files, its compiler) and the sizes of the stroked texts where the game places them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "driver/graphics.h"
#include "driver/screens.h"
#include "pixels.h"
#include "replay.h"
#include "screen/bitmap_font.h"
#include "screen/screen.h"
#include "screen/stroke_font.h"

namespace kudlen {
namespace {

// The tests read LITT.CHR and EGAVGA.BGI from this directory and run kudlen-fontc in it, so all
// three must be built before these tests run.
const std::string kBuildDir = KUDLEN_BUILD_DIR;

// A file that cannot be opened gives an empty vector and no error, so a caller that needs the
// content has to check the size or the parse itself.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> CompiledFontBytes() { return ReadBytes(kBuildDir + "/LITT.CHR"); }

// How far `text` moves the pen at this size, in pixels: the glyphs' advances, a character
// without a glyph as wide as a space.
int TextWidth(const StrokeFont& font, int size, std::string_view text) {
  // Advances are added up in font units and scaled once at the end, so any rounding in Scale falls
  // on the whole text and not on each glyph.
  const StrokeFont::Glyph* space = font.Find(' ');
  int pen = 0;
  // The unsigned type keeps codes from 128 up positive; as a signed char, 0xE9 would reach Find as
  // a negative number.
  for (unsigned char c : text) {
    const StrokeFont::Glyph* g = font.Find(c);
    pen += g ? g->advance : space ? space->advance : 0;
  }
  return font.Scale(size, pen);
}

// ---- the bitmap font ----

bool RowInked(const BitmapGlyph& g, int row) { return g[row] != 0; }

TEST(BitmapFont, EveryPrintableCharacterHasAGlyphOfItsOwn) {
  // The set holds the glyphs met so far, so an insert that adds nothing means two characters share
  // the same eight rows. The space stays out of the loop because its glyph is blank, which is
  // checked afterwards.
  std::set<BitmapGlyph> seen;
  for (int c = '!'; c <= '~'; ++c) {
    const BitmapGlyph& g = BitmapFontGlyph(c);
    EXPECT_NE(g, BitmapGlyph{}) << "'" << char(c) << "' is blank";
    EXPECT_TRUE(seen.insert(g).second) << "'" << char(c) << "' looks like another character";
  }
  EXPECT_EQ(BitmapFontGlyph(' '), BitmapGlyph{});
  for (int c : {0, 10, 31, 127, 128, 200, 255})
    EXPECT_EQ(BitmapFontGlyph(c), BitmapGlyph{}) << "code " << c;
}

TEST(BitmapFont, LettersShareTheirLines) {
  // Capitals and digits stand on rows 0 to 6; small letters without ascenders start at row 2;
  // only the descenders use row 7; column 7 is the gap between letters.
  const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The letters i and t stand in neither this list nor the next, so only the column 7 rule is
  // checked for them.
  const std::string small = "acemnorsuvwxz";
  const std::string descenders = "gjpqy";
  // The lowest bit of a row byte is its rightmost column, column 7, and it must be clear for each
  // of the 256 codes, blank ones included.
  for (int c = 0; c < 256; ++c)
    for (uint8_t row : BitmapFontGlyph(c)) EXPECT_EQ(row & 1, 0) << "code " << c;
  for (char c : capitals) {
    const BitmapGlyph& g = BitmapFontGlyph(c);
    EXPECT_TRUE(RowInked(g, 0) && RowInked(g, 6) && !RowInked(g, 7)) << c;
  }
  for (char c : small) {
    const BitmapGlyph& g = BitmapFontGlyph(c);
    EXPECT_TRUE(!RowInked(g, 0) && !RowInked(g, 1) && RowInked(g, 2) && RowInked(g, 6) &&
                !RowInked(g, 7))
        << c;
  }
  for (char c : descenders) EXPECT_TRUE(RowInked(BitmapFontGlyph(c), 7)) << c;
}

// ---- the LITT.CHR file ----

void PutCrc(std::vector<uint8_t>& bytes) {
  // The checksum fills the last four bytes, low byte first: 0x11223344 is stored as 44 33 22 11.
  // The vector must hold at least four bytes, or this subtraction wraps around.
  const size_t at = bytes.size() - 4;
  const uLong crc = crc32(0, bytes.data(), uInt(at));
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(crc >> (8 * i));
}

TEST(StrokeFontFile, CompiledFontHasEveryPrintableGlyph) {
  std::optional<StrokeFont> font = LoadFontFile(kBuildDir);
  ASSERT_TRUE(font.has_value());
  for (int c = ' '; c <= '~'; ++c) {
    const StrokeFont::Glyph* g = font->Find(c);
    ASSERT_NE(g, nullptr) << "'" << char(c) << "'";
    EXPECT_GT(g->advance, 0) << "'" << char(c) << "'";
    // The two sides must agree both ways: the space has no strokes, and each other printable
    // character has at least one.
    EXPECT_EQ(g->strokes.empty(), c == ' ') << "'" << char(c) << "'";
    for (const StrokeFont::Stroke& s : g->strokes)
      for (auto [x, y] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
        // A stroke stays left of the advance, so it never reaches the column where the next
        // glyph's pen starts. Heights count downwards from the top of the capitals, through the
        // descent.
        EXPECT_TRUE(x >= 0 && x < g->advance) << "'" << char(c) << "' x " << int(x);
        EXPECT_TRUE(y >= 0 && y <= font->cap_height + font->descent) << "'" << char(c) << "'";
      }
  }
  // A character without a glyph takes a space's room and draws nothing.
  for (unsigned char c : {'\t', '\x7f', '\xe9'}) {
    EXPECT_EQ(font->Find(c), nullptr);
    using Strokes = std::vector<std::array<int, 4>>;
    // Collects the line segments that Draw emits, so that two texts can be compared by position as
    // well as by shape.
    auto strokes = [&](const std::string& text) {
      Strokes out;
      font->Draw(0, 0, 6, text, [&](int x1, int y1, int x2, int y2) {
        out.push_back({x1, y1, x2, y2});
      });
      return out;
    };
    // The second H lands on the same coordinates only if the character between moved the pen
    // exactly as far as a space does.
    EXPECT_EQ(strokes("H" + std::string(1, char(c)) + "H"), strokes("H H")) << int(c);
    int lines = 0;
    font->Draw(0, 0, 6, std::string(1, char(c)), [&](int, int, int, int) { ++lines; });
    EXPECT_EQ(lines, 0);
  }
  // The first check takes the font through bytes and back; the second demands the very bytes the
  // build wrote, so a change to the file layout has to reach the compiler and Serialize together.
  EXPECT_EQ(StrokeFont::Parse(font->Serialize()), font);
  EXPECT_EQ(font->Serialize(), CompiledFontBytes());
}

TEST(StrokeFontFile, ChecksumIsTheCrc32OfTheBytesBeforeIt) {
  std::vector<uint8_t> bytes = CompiledFontBytes();
  // ReadBytes returns nothing for a missing file, and PutCrc needs its four bytes, so the test
  // stops here in that case.
  ASSERT_GT(bytes.size(), 16u);
  const std::vector<uint8_t> as_built = bytes;
  PutCrc(bytes);
  EXPECT_EQ(bytes, as_built);
}

TEST(StrokeFontFile, DamagedFilesAreRejected) {
  const std::vector<uint8_t> good = CompiledFontBytes();
  ASSERT_TRUE(StrokeFont::Parse(good).has_value());
  // Each shorter length is tried, from the empty file up to one byte less than the whole.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(StrokeFont::Parse(std::span(good).first(n))) << "cut to " << n << " bytes";
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> b = good;
    // Flipping one bit always changes the byte, and a CRC-32 catches any single-bit change, so
    // this must fail at each position, the checksum's own four bytes included.
    b[i] ^= 0x10;
    EXPECT_FALSE(StrokeFont::Parse(b)) << "byte " << i << " changed";
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(StrokeFont::Parse(longer));
  std::vector<uint8_t> noise(good.size());
  // A fixed pattern, so that a failure repeats: the bytes start 13, 180, 91, since 2 * 167 + 13 =
  // 347 wraps to 91.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 167 + 13);
  EXPECT_FALSE(StrokeFont::Parse(noise));
  EXPECT_FALSE(StrokeFont::Parse(ReadBytes(kBuildDir + "/EGAVGA.BGI")));
  const std::string text = "glyph A 11\n  0,12 4,0 8,12\n";
  EXPECT_FALSE(StrokeFont::Parse(std::vector<uint8_t>(text.begin(), text.end())));
}

TEST(StrokeFontFile, BadFieldsAreRejectedEvenWithAGoodChecksum) {
  const std::vector<uint8_t> good = CompiledFontBytes();
  // Header: magic 0-3, version 4, units per size 5, cap height 6, descent 7, first code 8,
  // glyph count 9, stroke count 10-11; then 4 bytes per glyph: advance, strokes, first stroke.
  auto set = [](size_t at, uint8_t v) { return [=](std::vector<uint8_t>& b) { b[at] = v; }; };
  auto add = [](size_t at, int d) { return [=](std::vector<uint8_t>& b) { b[at] += d; }; };
  // Both offsets rely on the table starting at the space: A is glyph 33, at 12 + 4 * 33 = 144, and
  // ~ is glyph 94, at 388. A first code of 200 with these 95 glyphs would run up to code 294.
  const size_t glyph_a = 12 + 4 * ('A' - ' '), last_glyph = 12 + 4 * ('~' - ' ');
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
  } cases[] = {
      {"magic", set(0, 'X')},
      {"version", add(4, 1)},
      {"units per size", set(5, 0)},
      {"cap height", set(6, 0)},
      {"glyph count", set(9, 0)},
      {"codes beyond 255", set(8, 200)},
      {"advance below zero", set(12, 0x80)},
      {"a glyph's strokes out of order", add(glyph_a + 2, 1)},
      {"a glyph with more strokes than the file", add(last_glyph + 1, 1)},
      {"strokes left over after the last glyph", add(last_glyph + 1, -1)},
  };
  // The control case: the unchanged file still parses after PutCrc, so the rejections below come
  // from the changed field and not from the rewritten checksum.
  std::vector<uint8_t> same = good;
  PutCrc(same);
  ASSERT_TRUE(StrokeFont::Parse(same).has_value());
  for (const auto& c : cases) {
    std::vector<uint8_t> b = good;
    c.change(b);
    // Without a fresh checksum the file would be turned down for that alone, and the field's own
    // check would never be tested.
    PutCrc(b);
    EXPECT_FALSE(StrokeFont::Parse(b)) << c.what;
  }
}

TEST(StrokeFontFile, UnloadableFontGivesTheBitmapFontAtSize1) {
  const std::vector<uint8_t> good = CompiledFontBytes();
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> file;
  } cases[] = {
      {"missing", std::nullopt},
      {"empty", std::vector<uint8_t>{}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"garbage", std::vector<uint8_t>(100, 0x5A)},
  };
  for (const Case& c : cases) {
    // A directory made with false has no LITT.CHR of its own, which the missing case depends on.
    testing::GameDir dir(false);
    if (c.file) dir.Write("LITT.CHR", *c.file);
    Screen s;
    s.SetStrokeFont(LoadFontFile(dir.path()));
    // Size 6 is asked for, so finding size 1 afterwards shows that the fallback replaces the size
    // along with the font.
    s.SetTextStyle(kStrokeFont, 0, 6);
    EXPECT_EQ(s.font(), kBitmapFont) << c.what;
    EXPECT_EQ(s.text_size(), 1) << c.what;
  }
  // The same request with the font present keeps both the stroked font and size 6.
  testing::GameDir dir;
  Screen s;
  s.SetStrokeFont(LoadFontFile(dir.path()));
  s.SetTextStyle(kStrokeFont, 0, 6);
  EXPECT_EQ(s.font(), kStrokeFont);
  EXPECT_EQ(s.text_size(), 6);
}

// ---- the compiler ----

struct CompileResult {
  int exit_code;
  std::string err;
  // Whether OUT.CHR exists after the run. This says something about the compiler only if the
  // directory did not hold that file before.
  bool wrote;
};

CompileResult Compile(const testing::GameDir& dir, const std::string& source) {
  dir.Write("font.txt", std::vector<uint8_t>(source.begin(), source.end()));
  // The command goes through the shell, so the paths are quoted and the error output is sent to a
  // file that can be read back.
  const std::string cmd = "'" + kBuildDir + "/kudlen-fontc' '" + dir.File("font.txt") + "' '" +
                          dir.File("OUT.CHR") + "' 2>'" + dir.File("err.txt") + "'";
  const int status = std::system(cmd.c_str());
  const std::vector<uint8_t> err = dir.Read("err.txt");
  // A run that did not exit normally is reported as -1, which matches neither the 0 nor the 1 that
  // the tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(err.begin(), err.end()),
          dir.Exists("OUT.CHR")};
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  // Only the first match is replaced. A text that is not found fails the test here, so a case
  // cannot quietly hand the compiler an unchanged source after the font has been edited.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

TEST(FontCompiler, CompilesTheSourceIntoTheBuiltFile) {
  const std::vector<uint8_t> text = ReadBytes(KUDLEN_SOURCE_DIR "/assets/litt_font.txt");
  testing::GameDir dir(false);
  CompileResult r = Compile(dir, std::string(text.begin(), text.end()));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.Read("OUT.CHR"), CompiledFontBytes());
}

TEST(FontCompiler, BadSourcesFailWithTheirLine) {
  const std::vector<uint8_t> text = ReadBytes(KUDLEN_SOURCE_DIR "/assets/litt_font.txt");
  const std::string good(text.begin(), text.end());
  // This has to match the backquote's whole entry in litt_font.txt character for character. Its
  // advance of 5 is what puts the point 9,3 outside the glyph in one of the cases.
  const std::string grave = "glyph ` 5\n  0,0 2,3\n";
  struct Case {
    const char* what;
    std::string source;
    std::string message;
  } cases[] = {
      {"missing glyph", Replace(good, grave, ""), "font.txt: no glyph for '`'"},
      {"second glyph", good + "glyph A 11\n  0,0 1,1\n", "second glyph for 'A'"},
      {"bad advance", Replace(good, "glyph space 6", "glyph space five"), "advance \"five\""},
      {"bad point", Replace(good, grave, "glyph ` 5\n  0,0 2;3\n"), "\"2;3\" is not a point"},
      {"point outside", Replace(good, grave, "glyph ` 5\n  0,0 9,3\n"), "lies outside"},
      {"unknown line", Replace(good, grave, "glif ` 5\n  0,0 2,3\n"), "unknown line \"glif\""},
      {"stroke first", "  0,0 1,1\n" + good, "font.txt:1: strokes before the first glyph"},
      {"no header", Replace(good, "descent 4\n", ""), "must all"},
      {"not a character", Replace(good, "glyph space", "glyph tab"), "\"tab\" is not"},
      {"no strokes", Replace(good, grave, "glyph ` 5\n"), "'`' has no strokes"},
  };
  for (const Case& c : cases) {
    testing::GameDir dir(false);
    CompileResult r = Compile(dir, c.source);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // Exactly one line of error output: the compiler reports a single fault and adds nothing after
    // it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_FALSE(r.wrote) << c.what;
  }
  // The line number points at the fault.
  testing::GameDir dir(false);
  const std::string bad = Replace(good, grave, "glyph ` 5\n  0,0 2;3\n");
  const int line = int(std::count(bad.begin(), bad.begin() + bad.find("2;3"), '\n')) + 1;
  EXPECT_NE(Compile(dir, bad).err.find("font.txt:" + std::to_string(line) + ":"),
            std::string::npos);
}

// ---- the stroked texts where the game places them ----

struct Ink {
  // The starting values are inside out, so a text that lights no pixel meets any bound of the form
  // left >= x or right <= end.
  int left = Screen::kWidth, top = Screen::kHeight, right = -1, bottom = -1;
};

// Draws `text` in the stroked font on a black screen and returns the box of its lit pixels.
Ink DrawStroked(int size, int x, int y, const std::string& text) {
  Screen s;
  s.SetStrokeFont(testing::BuiltFont());
  s.SetTextStyle(kStrokeFont, 0, size);
  // When the font cannot be loaded, the screen falls back to the bitmap font, and the boxes would
  // then measure the wrong letters.
  EXPECT_EQ(s.font(), kStrokeFont);
  s.SetColor(15);
  s.OutTextXY(x, y, text);
  const testing::Box b = testing::InkBox(s);
  Ink ink;
  if (b.x2 >= 0) ink = {b.x1, b.y1, b.x2, b.y2};
  return ink;
}

struct Placed {
  std::string text;
  int x;
  int end;  // where the next text starts: the ink must stop at least 2 pixels before
};

// The game's own status line: each label, number and unit ends before the next text starts.
TEST(StrokeFontSizes, StatusLineGroupsStayInTheirColumns) {
  const std::span<const StatusGroup> line = StatusLine();
  ASSERT_FALSE(line.empty());
  std::vector<Placed> texts;
  for (size_t i = 0; i < line.size(); ++i) {
    const StatusGroup& g = line[i];
    // A unit may run up to the next group's label; the last group has none after it and may run up
    // to the screen's edge.
    const int next = i + 1 < line.size() ? line[i + 1].label_x : Screen::kWidth;
    texts.push_back({std::string(g.label), g.label_x, g.number_x});
    texts.push_back({std::string(g.unit), g.unit_x, next});
    for (const char* n : {"0", "42", "100", "-99", "999"})
      texts.push_back({n, g.number_x, g.unit_x});
  }
  // Only the last group is tried with a four-character number, in the space before its own unit.
  texts.push_back({"-999", line.back().number_x, line.back().unit_x});
  for (const Placed& t : texts) {
    const Ink ink = DrawStroked(kStatusTextSize, t.x, kStatusY, t.text);
    EXPECT_GE(ink.left, t.x) << t.text;
    // With the next text at x 100 the last inked column may be 97, which leaves columns 98 and 99
    // blank.
    EXPECT_LE(ink.right, t.end - 3) << t.text << " at " << t.x;
    EXPECT_GE(ink.top, kStatusY) << t.text;
    // Ink down to row 334 leaves rows 335 to 339 free above the ring.
    EXPECT_LE(ink.bottom, 334) << t.text << ": the selection ring starts at row 340";
  }
}

TEST(StrokeFontSizes, HelpTitleStaysAboveTheCredits) {
  ASSERT_EQ(HelpTitle().size(), 1u);
  // The first credits line is read by index below, so an empty page has to stop the test here.
  ASSERT_FALSE(HelpPage().empty());
  const scene::Text& title = HelpTitle()[0];
  const Ink ink = DrawStroked(kHelpTitleSize, title.x, title.y, std::string(title.text));
  EXPECT_GE(ink.left, title.x);
  EXPECT_GE(ink.top, title.y);
  EXPECT_LE(ink.right, Screen::MaxX() - 3);
  EXPECT_LE(ink.bottom - ink.top + 1, 30);
  // The strict comparison leaves at least the five rows above the first credits line blank.
  EXPECT_LT(ink.bottom, HelpPage()[0].y - 5) << "the credits' line";
}

// The game's own ending messages, every line inside the screen below the garden.
TEST(StrokeFontSizes, EndingMessagesFitOnTheScreen) {
  for (DeathCause cause : {CauseIllness, CauseNewYear, CauseHunger}) {
    std::vector<Ink> inks;
    for (const scene::Text& m : EndingMessage(cause)) {
      const std::string text(m.text);
      inks.push_back(DrawStroked(kEndingTextSize, m.x, m.y, text));
      EXPECT_GE(inks.back().left, m.x) << text;
      EXPECT_GT(m.y, 300) << text << ": the garden ends at row 300";
      EXPECT_GE(inks.back().top, m.y) << text;
      EXPECT_LE(inks.back().right, Screen::MaxX() - 3) << text;
      EXPECT_LT(inks.back().bottom - m.y, 45) << text;
    }
    // A cause without a message would pass the checks above untested. The boxes are in message
    // order, so the next loop compares neighbours: a line ending at row 340 allows the next to
    // start at 343 at the earliest.
    ASSERT_FALSE(inks.empty()) << cause;
    // A message of two lines keeps a gap between them.
    for (size_t i = 1; i < inks.size(); ++i)
      EXPECT_LT(inks[i - 1].bottom + 2, inks[i].top) << cause;
  }
}

TEST(StrokeFontSizes, CapitalsScaleWithTheSize) {
  std::optional<StrokeFont> font = LoadFontFile(kBuildDir);
  ASSERT_TRUE(font.has_value());
  // Capitals are 12 pixels tall at size 6 and grow by 2 pixels a size step.
  for (int size = 1; size <= 10; ++size) {
    // The y given to the text is its top row: at size 6 the H runs from row 100 to row 112.
    const Ink h = DrawStroked(size, 100, 100, "H");
    EXPECT_EQ(h.top, 100) << size;
    EXPECT_EQ(h.bottom - h.top, 2 * size) << size;
    // The pen's advance covers the ink and keeps a gap after it (from size 4 on, where the gap
    // is two pixels or more).
    if (size < 4) continue;
    // The samples cover a single letter, a word, brackets, a minus sign with digits, and the
    // backquote that serves as an apostrophe.
    for (const char* text : {"H", "HEALTH", "day(s)", "-999", "I`M SORRY"}) {
      const Ink ink = DrawStroked(size, 100, 100, text);
      // The width includes the gap after the last letter, so the ink must end before it, but by no
      // more than four font units at this size.
      const int width = TextWidth(*font, size, text);
      EXPECT_LT(ink.right, 100 + width) << text << " at size " << size;
      EXPECT_GE(ink.right, 100 + width - font->Scale(size, 4)) << text << " at size " << size;
    }
  }
}

}  // namespace
}  // namespace kudlen
