// The two view operations that hand the engine records built for the call:
// the proxy description and the dragged files.
#include <cstring>

#include "webview/browser_view.h"

namespace {

// The engine's proxy description: 208 bytes, texts UTF-8 without their
// terminator (the zero bytes after them end them).
constexpr size_t kProxyRecordSize = 208;
constexpr size_t kProxyHostOffset = 4;
constexpr size_t kProxyHostLimit = 99;
constexpr size_t kProxyPortOffset = 104;
constexpr size_t kProxyUserOffset = 106;
constexpr size_t kProxyPasswordOffset = 156;
constexpr size_t kProxyCredentialLimit = 49;

// The UTF-8 form of `text`, cut to `limit` bytes whatever characters that
// splits (the field keeps a zero byte after it).
void putProxyText(uint8_t* record, size_t offset, const AnsiText& text, size_t limit) {
  if (text.empty()) return;
  AnsiText utf8 = toUtf8(text);
  memcpy(record + offset, utf8.data(), utf8.size() < limit ? utf8.size() : limit);
}

}  // namespace

void BrowserView::setViewProxy(int type, const AnsiText& host, int port, const AnsiText& user,
                               const AnsiText& password) {
  auto* record = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, kProxyRecordSize));
  if (record == nullptr) return;
  const int32_t typeWord = type;
  memcpy(record, &typeWord, sizeof typeWord);
  putProxyText(record, kProxyHostOffset, host, kProxyHostLimit);
  const uint16_t portBits = static_cast<uint16_t>(port);  // the low 16 bits, little-endian
  memcpy(record + kProxyPortOffset, &portBits, sizeof portBits);
  putProxyText(record, kProxyUserOffset, user, kProxyCredentialLimit);
  putProxyText(record, kProxyPasswordOffset, password, kProxyCredentialLimit);
  // The engine copies the record during the call.
  wkeSetViewProxy(view_, record);
  HeapFree(GetProcessHeap(), 0, record);
}

void BrowserView::setDragFiles(int x1, int y1, int x2, int y2, const std::vector<AnsiText>& files) {
  // The engine keeps the strings it makes; the operation releases none.
  std::vector<EngineString> handles(files.size(), 0);
  for (size_t i = 0; i < files.size(); ++i) {
    ByteArray wide = toWide(files[i]);
    const wchar_t* text = wideChars(wide);
    handles[i] = wkeCreateStringW(text, static_cast<intptr_t>(lstrlenW(text)) * 2);
  }
  const POINT first = {x1, y1};
  const POINT second = {x2, y2};
  wkeSetDragFiles(view_, &first, &second, handles.empty() ? nullptr : handles.data(), static_cast<int>(handles.size()));
}
