/*
 * Scans code-page-936 texts one character at a time, using characterLength to step over a two-byte
 * character whole, so a trail byte that equals "\", a capital or the separator is never taken for
 * one.
 */
#include "base/ansi_text.h"

size_t characterLength(const AnsiText& text, size_t at) { return isLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1; }

AnsiText lowerAsciiLetters(const AnsiText& text) {
  AnsiText lowered = text;
  for (size_t at = 0; at < lowered.size(); at += characterLength(lowered, at)) {
    char& byte = lowered[at];
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return lowered;
}

size_t lastSeparator(const AnsiText& path) {
  size_t found = AnsiText::npos;
  for (size_t at = 0; at < path.size(); at += characterLength(path, at)) {
    if (path[at] == '\\') found = at;
  }
  return found;
}

std::vector<AnsiText> splitText(const AnsiText& text, char separator) {
  std::vector<AnsiText> items;
  size_t start = 0;
  for (size_t at = 0; at < text.size(); at += characterLength(text, at)) {
    if (text[at] != separator) continue;
    items.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  // The tail after the last separator is always added: "" gives one empty item, "a," gives "a" and
  // "".
  items.push_back(text.substr(start));
  return items;
}
