/*
 * Converts between wide UTF-16 strings and UTF-8 with the Windows code-page calls; null or empty
 * input gives an empty result.
 */
#include "cdp_engine/text.h"

#include <windows.h>

namespace cdp {

std::string utf8(const wchar_t* text) {
  if (text == nullptr || *text == 0) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // With a length of -1 the size counts the terminating zero, so the string is one shorter; a
  // failed size query (0) gives "".
  std::string result(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

std::string utf8(const std::wstring& text) { return utf8(text.c_str()); }

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

}  // namespace cdp
