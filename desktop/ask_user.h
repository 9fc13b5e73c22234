// Native message boxes of the desktop actions, owned by the program's active
// window, with texts in UTF-16 so that any file name shows as it is.
#pragma once

#include <string>

namespace desktop {

// "Larkspan" is the caption. Returns the MessageBoxW answer.
int askUser(const std::wstring& text, unsigned style);
// UTF-8 source text to UTF-16.
std::wstring fromUtf8(const char* text);

}  // namespace desktop
