// Loading a page into the view.
#include "webview/browser_view.h"

namespace {

// The engine's form of a UTF-16 byte array: its data, or null when empty.
const wchar_t* wideArgument(const ByteArray& wide) {
  return wide.empty() ? nullptr : reinterpret_cast<const wchar_t*>(wide.data());
}

}  // namespace

void BrowserView::loadFileW(const ByteArray& path) { wkeLoadFileW(view_, wideArgument(path)); }

void BrowserView::loadFile(const AnsiText& path) { loadFileW(toWide(path)); }
