// UTF-8 (the protocol's text) and UTF-16 (the program's and Windows').
#pragma once

#include <string>

namespace cdp {

std::string utf8(const wchar_t* text);  // "" for null
std::string utf8(const std::wstring& text);
std::wstring wide(const std::string& text);

}  // namespace cdp
