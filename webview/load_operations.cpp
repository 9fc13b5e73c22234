// Loading a page into the view.
#include "webview/browser_view.h"

void BrowserView::loadFileW(const ByteArray& path) { wkeLoadFileW(view_, wideCharsOrNull(path)); }

void BrowserView::loadFile(const AnsiText& path) { loadFileW(toWide(path)); }
