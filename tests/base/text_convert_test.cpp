// The shared text conversions, under a Wine whose own code page is not 936:
// code page 936 must hold by default whatever the system's is.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "base/text_convert.h"

namespace {

// Copies the bytes one for one, so results compare as strings and inputs can be written as
// literals with inner zero bytes.
std::string bytes(const ByteArray& array) { return std::string(array.begin(), array.end()); }
ByteArray array(const std::string& text) { return ByteArray(text.begin(), text.end()); }

// One row of the table; `convert` runs only inside the test, so a failing row is reported under
// its own name.
struct Conversion {
  const char* name;
  std::function<std::string()> convert;  // the result's bytes
  std::string expected;
};

// Both zero bytes need the explicit length 2, since a plain literal would stop at its first zero.
const std::string kEmptyWide("\0\0", 2);
const std::string kChineseGbk = "\xD6\xD0\xCE\xC4";           // 中文 in code page 936
const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文 in UTF-8
// 中 is U+4E2D and 文 is U+6587, each stored low byte first, so 2D 4E then 87 65, then two zero
// bytes for the ending unit.
const std::string kChineseWide("\x2D\x4E\x87\x65\0\0", 6);    // 中文 in UTF-16LE, zero unit

// toWide rows show that empty, null and failed input all give a single zero unit rather than an
// empty array, while toAnsi rows show the same cases give the empty text.
const Conversion kConversions[] = {
    // toWide
    {"empty text gives one zero unit", [] { return bytes(toWide(AnsiText())); }, kEmptyWide},
    {"empty string gives one zero unit", [] { return bytes(toWide("")); }, kEmptyWide},
    {"null string gives one zero unit", [] { return bytes(toWide(static_cast<const char*>(nullptr))); }, kEmptyWide},
    {"failed conversion (no such code page) gives one zero unit", [] { return bytes(toWide(AnsiText("ab"), 12345)); },
     kEmptyWide},
    {"failed string conversion gives one zero unit", [] { return bytes(toWide("ab", 12345)); }, kEmptyWide},
    {"ASCII to UTF-16 with its zero unit", [] { return bytes(toWide(AnsiText("ab"))); }, std::string("a\0b\0\0\0", 6)},
    {"code page 936 by default", [] { return bytes(toWide(AnsiText(kChineseGbk))); }, kChineseWide},
    {"string form, code page 936 by default", [] { return bytes(toWide(kChineseGbk.c_str())); }, kChineseWide},
    {"UTF-8 when asked", [] { return bytes(toWide(AnsiText(kChineseUtf8), 65001)); }, kChineseWide},
    {"a counted text keeps its inner zero byte", [] { return bytes(toWide(AnsiText("a\0b", 3))); },
     std::string("a\0\0\0b\0\0\0", 8)},
    // toAnsi
    {"empty array gives the empty text", [] { return toAnsi(ByteArray()); }, ""},
    {"null string gives the empty text", [] { return toAnsi(static_cast<const wchar_t*>(nullptr)); }, ""},
    {"failed conversion gives the empty text", [] { return toAnsi(array(kChineseWide), 12345); }, ""},
    {"odd length: the last byte is ignored", [] { return toAnsi(array(std::string("a\0b\0c", 5))); }, "ab"},
    {"no zero unit: every unit converted", [] { return toAnsi(array(std::string("a\0b\0", 4))); }, "ab"},
    {"the text ends at the first zero unit", [] { return toAnsi(array(std::string("a\0\0\0b\0", 6))); }, "a"},
    {"UTF-16 to code page 936 by default", [] { return toAnsi(array(kChineseWide)); }, kChineseGbk},
    {"string form to code page 936 by default", [] { return toAnsi(L"\u4E2D\u6587"); }, kChineseGbk},
    {"a character outside code page 936 becomes its default character", [] { return toAnsi(L"a\u0E01b"); }, "a?b"},
    {"the same in the array form",
     [] {
       // Bytes 01 0E read little-endian make the unit U+0E01, the same character as the row above,
       // which code page 936 cannot hold, so it becomes '?'.
       return toAnsi(
           array(std::string("a\0\x01\x0E"
                             "b\0",
                             6)));
     },
     "a?b"},
    // round trips and UTF-8
    {"round trip of Chinese text", [] { return toAnsi(toWide(gbk("制作种子"))); }, gbk("制作种子")},
    {"toUtf8 of code page 936", [] { return toUtf8(kChineseGbk); }, kChineseUtf8},
    {"toUtf8 of the empty text", [] { return toUtf8(AnsiText()); }, ""},
    {"utf8ToAnsi to code page 936", [] { return utf8ToAnsi(kChineseUtf8.c_str()); }, kChineseGbk},
    {"utf8ToAnsi of null", [] { return utf8ToAnsi(nullptr); }, ""},
    {"gbk() writes program texts in code page 936", [] { return gbk("中文"); }, kChineseGbk},
};

// GetACP gives the system's code page; if it were 936, the rows that rely on the default could
// pass without proving that 936 is the default.
TEST(TextConvert, RunsUnderASystemCodePageOtherThan936) { EXPECT_NE(GetACP(), 936u); }

// EXPECT rather than ASSERT, so every row runs and reports even after one fails.
TEST(TextConvert, TableOfConversions) {
  for (const Conversion& conversion : kConversions)
    EXPECT_EQ(conversion.convert(), conversion.expected) << conversion.name;
}

}  // namespace
