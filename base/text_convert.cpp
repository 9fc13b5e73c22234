#include "base/text_convert.h"

#include <windows.h>

#include <cstring>

namespace {

const ByteArray kEmptyWide = {0, 0};

// Converts `length` bytes (or up to and including the zero byte for -1).
ByteArray multiByteToWide(const char* text, int length, unsigned codePage) {
  int units = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  if (units <= 0) return kEmptyWide;
  ByteArray wide(static_cast<size_t>(units) * 2, 0);
  int written = MultiByteToWideChar(codePage, 0, text, length, reinterpret_cast<wchar_t*>(wide.data()), units);
  if (written == 0) return kEmptyWide;
  return wide;
}

// Converts `units` UTF-16 units (or up to and including the zero unit for -1)
// and keeps the result up to its first zero byte.
AnsiText wideToMultiByte(const wchar_t* wide, int units, unsigned codePage) {
  int size = WideCharToMultiByte(codePage, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return AnsiText();
  AnsiText text(static_cast<size_t>(size), ' ');
  int written = WideCharToMultiByte(codePage, 0, wide, units, text.data(), size, nullptr, nullptr);
  if (written == 0) return AnsiText();
  text.resize(strnlen(text.data(), static_cast<size_t>(written)));
  return text;
}

}  // namespace

ByteArray toWide(const AnsiText& text, unsigned codePage) {
  // The terminating zero byte is converted too, so the result ends in a zero unit.
  return multiByteToWide(text.c_str(), static_cast<int>(text.size()) + 1, codePage);
}

ByteArray toWide(const char* string, unsigned codePage) {
  if (string == nullptr) return kEmptyWide;
  return multiByteToWide(string, -1, codePage);
}

AnsiText toAnsi(const ByteArray& wide, unsigned codePage) {
  int units = static_cast<int>(wide.size() / 2);
  if (units == 0) return AnsiText();
  return wideToMultiByte(reinterpret_cast<const wchar_t*>(wide.data()), units, codePage);
}

AnsiText toAnsi(const wchar_t* string, unsigned codePage) {
  if (string == nullptr) return AnsiText();
  return wideToMultiByte(string, -1, codePage);
}

AnsiText toUtf8(const AnsiText& text) { return toAnsi(toWide(text, kProgramCodePage), kUtf8CodePage); }

AnsiText utf8ToAnsi(const char* string) {
  if (string == nullptr) return AnsiText();
  return toAnsi(toWide(string, kUtf8CodePage), kProgramCodePage);
}
