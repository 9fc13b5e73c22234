// The code-page-936 text helpers. Every table has rows where a trail byte
// equals the byte the helper looks for (0x81 0x41 is U+4E04 with trail 'A',
// 0x81 0x5C a character with trail '\', 0x81 0x3B is no character at all but
// still two bytes), and rows showing that 0x80 is a character of one byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ansi_text.h"

namespace {

TEST(IsLeadByte, OnlyBytes81ToFeLead) {
  EXPECT_FALSE(isLeadByte('\x7F'));
  EXPECT_FALSE(isLeadByte('\x80'));  // the euro sign: one byte
  EXPECT_TRUE(isLeadByte('\x81'));
  EXPECT_TRUE(isLeadByte('\xFE'));
  EXPECT_FALSE(isLeadByte('\xFF'));
  EXPECT_FALSE(isLeadByte('A'));
}

struct Folding {
  AnsiText text;
  AnsiText lowered;
};

TEST(LowerAsciiLetters, FoldsOnlyOneByteCapitals) {
  const Folding table[] = {
      {"ARIA2C.EXE", "aria2c.exe"},
      {"aRiA2c.ExE", "aria2c.exe"},
      {"@[`{", "@[`{"},  // the neighbours of A-Z and a-z
      {"", ""},
      {"\x81"
       "AB.EXE",
       "\x81"
       "Ab.exe"},  // trail byte 'A' stays
      {"\xC4\xE3"
       "A",
       "\xC4\xE3"
       "a"},  // a common character, then a letter
      {"X\x81"
       "Z\x81"
       "ZZ",
       "x\x81"
       "Z\x81"
       "Zz"},                // two characters with trail 'Z'
      {"AB\x81", "ab\x81"},  // a lead byte cut short at the end
      {"\x80"
       "AB",
       "\x80"
       "ab"},  // 0x80 leads nothing: 'A' is a letter
      {"\xFF"
       "A",
       "\xFF"
       "a"},  // nor does 0xFF
  };
  for (const Folding& row : table) {
    EXPECT_EQ(lowerAsciiLetters(row.text), row.lowered) << "for \"" << row.text << "\"";
  }
}

struct Separator {
  AnsiText path;
  size_t last;
};

TEST(LastSeparator, FindsTheLastBackslashThatIsACharacter) {
  const Separator table[] = {
      {"", AnsiText::npos}, {"name", AnsiText::npos}, {"C:\\a\\b", 4}, {"C:\\a\\", 4}, {"\\", 0},
      {"C:\\\x81\\", 2},     // the last '\' is a trail byte
      {"C:\\\x81\\\\x", 5},  // ... the one after it is not
      {"\x80\\", 1},         // after 0x80 a '\' is its own character
      {"a\\\x81", 1},        // a lead byte cut short at the end
  };
  for (const Separator& row : table) {
    EXPECT_EQ(lastSeparator(row.path), row.last) << "for \"" << row.path << "\"";
  }
}

struct Split {
  AnsiText text;
  std::vector<AnsiText> items;
};

TEST(SplitText, SplitsAtSeparatorsThatAreCharacters) {
  const Split table[] = {
      {"", {""}},
      {"a", {"a"}},
      {";", {"", ""}},
      {"a;b;;c;", {"a", "b", "", "c", ""}},
      {" a ; b ", {" a ", " b "}},    // nothing trimmed
      {"\x81;a;b", {"\x81;a", "b"}},  // a ';' after a lead byte belongs to it
      {"\x80;a", {"\x80", "a"}},
      {"a;\x81", {"a", "\x81"}},
  };
  for (const Split& row : table) {
    EXPECT_EQ(splitText(row.text, ';'), row.items) << "for \"" << row.text << "\"";
  }
}

}  // namespace
