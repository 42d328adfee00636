// The terminal's bytes made into the PC's key codes: each key's sequence, Esc told apart from the
// start of a sequence only by the time after it, sequences cut across reads, the break.
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/key_codes.h"

namespace kudlen::terminal {
namespace {

KeyPress Codes(KeyCodes k) { return {KeyPress::kCodes, k}; }
KeyPress Char(uint8_t c) { return Codes(CharacterKey(c)); }
KeyPress Ext(uint8_t second) { return Codes(ExtendedKey(second)); }
const KeyPress kBreak{KeyPress::kBreak, {}};

// Bytes fed at once, then the wait after them run out.
std::vector<KeyPress> Read(const std::string& bytes) {
  KeyReader reader;
  std::vector<KeyPress> keys = reader.Feed(bytes);
  for (const KeyPress& k : reader.Flush()) keys.push_back(k);
  return keys;
}

TEST(TerminalKeys, EachKeyTheGameReadsFromItsBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyPress> keys;
  };
  const Case cases[] = {
      {"Enter as a carriage return", "\r", {Char(kKeyEnter)}},
      {"Enter as a line feed", "\n", {Char(kKeyEnter)}},
      {"a lone Esc, once nothing follows", "\033", {Char(kKeyEsc)}},
      {"N and n", "Nn", {Char(kKeyCapitalN), Char(kKeySmallN)}},
      {"a space", " ", {Char(kKeySpace)}},
      {"the arrows (xterm)", "\033[D\033[C", {Ext(kKeyLeft), Ext(kKeyRight)}},
      {"the arrows (application mode)", "\033OD\033OC", {Ext(kKeyLeft), Ext(kKeyRight)}},
      {"F1 (xterm)", "\033OP", {Ext(kKeyF1)}},
      {"F1 (the VT220's)", "\033[11~", {Ext(kKeyF1)}},
      {"F1 (the Linux console's)", "\033[[A", {Ext(kKeyF1)}},
      {"Ctrl+C is the break", "\003", {kBreak}},
      {"Esc twice", "\033\033", {Char(kKeyEsc), Char(kKeyEsc)}},
      {"Esc and then a letter", "\033x", {Char(kKeyEsc), Char('x')}},
      {"a sequence the game has no key for", "\033[99~a", {Char('a')}},
      {"keys typed ahead", "\033[Cx\r", {Ext(kKeyRight), Char('x'), Char(kKeyEnter)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.keys) << c.what;
}

// A sequence split across reads (a slow link) is one key; an Esc waits for what follows it.
TEST(TerminalKeys, ASequenceCutAcrossReadsIsOneKey) {
  KeyReader reader;
  EXPECT_TRUE(reader.Feed("\033").empty());
  EXPECT_TRUE(reader.pending()) << "a lone Esc waits for the rest of a sequence";
  EXPECT_TRUE(reader.Feed("[").empty());
  EXPECT_EQ(reader.Feed("D"), std::vector{Ext(kKeyLeft)});
  EXPECT_FALSE(reader.pending());
  EXPECT_TRUE(reader.Flush().empty());
}

}  // namespace
}  // namespace kudlen::terminal
