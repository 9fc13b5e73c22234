// When the main window is activated and the clipboard holds one link
// (http, https, ftp or magnet) not offered before in this run, the page is
// told ("clipboardLink" { uri }) and offers to add it; the page's settings
// can turn the offer off.
#pragma once

#include <windows.h>

#include <string>

namespace desktop {

void offerClipboardLink(HWND window);
// The link a clipboard text holds ("" for none): trimmed, one line, no
// blanks inside.
std::wstring linkInClipboardText(const std::wstring& text);
// Forgets the links offered so far (tests).
void forgetOfferedLinks();

}  // namespace desktop
