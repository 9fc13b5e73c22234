/*
 * Reads the clipboard's Unicode text and trims it. It keeps the text only if it is one link with
 * no blank or control character inside, then sends it to the page. offered records the links sent
 * this run, so activating the window again with the same clipboard does nothing.
 */
#include "desktop/clipboard_offer.h"

#include <algorithm>
#include <set>

#include "bridge/bridge.h"
#include "desktop/launch_request.h"
#include "desktop/task_paths.h"

namespace desktop {
namespace {

constexpr size_t kMaxRemembered = 1000;
std::set<std::wstring> offered;

// 0x3000 is the ideographic space.
bool blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000; }

std::wstring clipboardText(HWND window) {
  std::wstring text;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const SIZE_T bytes = GlobalSize(data);
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      // Never past the block, whether or not the text is ended.
      const size_t most = std::min<size_t>(bytes / sizeof(wchar_t), kMaxLinkUnits + 64);
      size_t length = 0;
      while (length < most && chars[length] != 0) ++length;
      text.assign(chars, length);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

std::wstring linkInClipboardText(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  const std::wstring link = text.substr(first, last - first);
  if (link.size() > kMaxLinkUnits || !isLink(link)) return {};
  // Any space, control character or DEL left after trimming rejects the text, so a link with words
  // around it gives no offer.
  for (wchar_t c : link)
    if (c < 0x21 || c == 0x7F || blank(c)) return {};
  return link;
}

void forgetOfferedLinks() { offered.clear(); }

void offerClipboardLink(HWND window) {
  const std::wstring link = linkInClipboardText(clipboardText(window));
  if (link.empty() || offered.count(link)) return;
  // Clearing everything at kMaxRemembered bounds memory; a link offered before can then be offered
  // once more.
  if (offered.size() >= kMaxRemembered) offered.clear();
  offered.insert(link);
  bridge::sendToPage("clipboardLink", {{"uri", utf8(link)}});
}

}  // namespace desktop
