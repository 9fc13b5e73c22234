// Helpers for the program's code-page-936 texts (AnsiText).
//
// In code page 936 a byte 0x81..0xFE leads a two-byte character whose second
// (trail) byte is 0x40..0xFE: it may be the code of "\", "A" or "[". Every
// scan over such a text therefore steps character by character; 0x80 and the
// bytes below it are characters of one byte. A lead byte at the very end has
// no trail byte and counts as one byte.
#pragma once

#include <cstddef>
#include <vector>

#include "base/text_convert.h"

// True for a byte that starts a two-byte character (0x81..0xFE).
constexpr bool isLeadByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x81 && value <= 0xFE;
}

// The length in bytes (1 or 2) of the character that starts at `at`.
size_t characterLength(const AnsiText& text, size_t at);

// `text` with the one-byte characters A-Z made a-z; two-byte characters are
// copied whole, so a trail byte that happens to be a capital's code stays.
AnsiText lowerAsciiLetters(const AnsiText& text);

// Offset of the last "\" that is a character of its own, or npos.
size_t lastSeparator(const AnsiText& path);

// The items between the separators that are characters of their own: n
// separators give n + 1 items, empty items included, nothing trimmed.
std::vector<AnsiText> splitText(const AnsiText& text, char separator);
