// Text conversions shared by the whole program.
//
// Inside the program every text is an AnsiText: a counted byte string in code
// page 936 (GBK). The operating system is always called through its W
// functions and the web-view engine takes UTF-16 or UTF-8, so texts are
// converted at those borders, with code page 936 whatever the system's own
// code page is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using AnsiText = std::string;
using ByteArray = std::vector<uint8_t>;

constexpr unsigned kProgramCodePage = 936;
constexpr unsigned kUtf8CodePage = 65001;

// UTF-16LE code units of `text`, ending in a zero unit. A failed conversion
// gives the two bytes 00 00 (an empty UTF-16 string).
ByteArray toWide(const AnsiText& text, unsigned codePage = kProgramCodePage);
// The same for a zero-ended string; a null address gives 00 00.
ByteArray toWide(const char* string, unsigned codePage = kProgramCodePage);

// The text held in UTF-16LE bytes, up to the first zero unit (an odd last byte
// is ignored). Characters the code page lacks become its default character.
AnsiText toAnsi(const ByteArray& wide, unsigned codePage = kProgramCodePage);
// The same for a zero-ended UTF-16 string; a null address gives "".
AnsiText toAnsi(const wchar_t* string, unsigned codePage = kProgramCodePage);

// The UTF-8 form of a code-page-936 text.
AnsiText toUtf8(const AnsiText& text);
// The code-page-936 form of a zero-ended UTF-8 string; null gives "".
AnsiText utf8ToAnsi(const char* string);

// A converted text as the W functions take it.
inline const wchar_t* wideChars(const ByteArray& wide) { return reinterpret_cast<const wchar_t*>(wide.data()); }
// The same, or null for an empty array: the engine takes null as "no text".
inline const wchar_t* wideCharsOrNull(const ByteArray& wide) { return wide.empty() ? nullptr : wideChars(wide); }

// A text written in this program's sources (UTF-8) as the program's own
// code-page-936 text: gbk("制作种子").
inline AnsiText gbk(const char* utf8Literal) { return utf8ToAnsi(utf8Literal); }
