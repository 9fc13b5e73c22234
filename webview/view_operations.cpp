// The rows of webview/view_operations.h: one engine call each, with the
// argument and result forms named there.
#include "webview/view_operations.h"

#include <cwchar>

#include "webview/browser_view.h"

namespace {

// ---- argument forms ----

// Each conversion is a temporary of the call's full expression, so it lives
// exactly as long as the engine call that reads it.
struct ConvertedWide {
  ByteArray wide;
  operator const wchar_t*() const { return wideChars(wide); }
};
struct ConvertedText {
  AnsiText text;
  operator const char*() const { return text.c_str(); }
};

ConvertedWide wideText(const AnsiText& text) { return {toWide(text)}; }
ConvertedText utf8Text(const AnsiText& text) { return {toUtf8(text)}; }

const void* byteData(const ByteArray& bytes) { return bytes.empty() ? nullptr : bytes.data(); }
int byteCount(const ByteArray& bytes) { return static_cast<int>(bytes.size()); }

int engineBool(bool flag) { return flag ? 1 : 0; }

// ---- result forms ----

AnsiText textResult(const char* text) { return text != nullptr ? AnsiText(text) : AnsiText(); }

ByteArray wideResult(const wchar_t* text) {
  if (text == nullptr) return ByteArray{0, 0};
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  return ByteArray(bytes, bytes + (wcslen(text) + 1) * sizeof(wchar_t));
}

}  // namespace

#undef LK_OPTIONAL
#define LK_OPTIONAL(value)

#define LK_DEFINE_VIEW_OPERATION(result, operation, parameters, resultForm, engineCall) \
  result BrowserView::operation parameters { return resultForm(engineCall); }
#define LK_WRITTEN_ELSEWHERE(result, operation, parameters)

LK_VIEW_OPERATIONS_BEFORE_LOAD_FILE(LK_DEFINE_VIEW_OPERATION, LK_WRITTEN_ELSEWHERE)
LK_VIEW_OPERATIONS_AFTER_LOAD_FILE(LK_DEFINE_VIEW_OPERATION, LK_WRITTEN_ELSEWHERE)
