// The engine functions behind the plain view operations, cookie visiting and
// URL requests. Each records its call with the raw argument words; text
// arguments are recorded byte for byte, as lower-case hex of every byte up to
// and including the terminator (zero byte, or zero unit for UTF-16), "null"
// for a null address, several of them separated by "|".
//
// Results come from what a test scripted: standinSetResult for words (floats
// as their bits), standinSetTextResult for strings (null until scripted).
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "standin.h"

using namespace standin;

namespace {

intptr_t word(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

std::string hex(const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

std::string narrowBytes(const char* text) { return text != nullptr ? hex(text, strlen(text) + 1) : "null"; }
std::string wideBytes(const wchar_t* text) {
  return text != nullptr ? hex(text, (wcslen(text) + 1) * sizeof(wchar_t)) : "null";
}

intptr_t floatBits(float value) {
  uint32_t bits = 0;
  memcpy(&bits, &value, sizeof bits);
  return static_cast<intptr_t>(bits);
}

intptr_t scripted(const char* function, intptr_t otherwise = 0) {
  intptr_t result = otherwise;
  scriptedResult(function, result);
  return result;
}

float scriptedFloat(const char* function) {
  const uint32_t bits = static_cast<uint32_t>(scripted(function));
  float value = 0;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// Scripted string results, kept with four zero bytes after them so that they
// end as a narrow and as a UTF-16 string alike.
std::map<std::string, std::string>& textResults() {
  static std::map<std::string, std::string> results;
  return results;
}

const char* scriptedText(const char* function) {
  auto found = textResults().find(function);
  return found != textResults().end() ? found->second.c_str() : nullptr;
}
const wchar_t* scriptedWide(const char* function) { return reinterpret_cast<const wchar_t*>(scriptedText(function)); }

// The routines of the last URL request, as the engine keeps them.
intptr_t requestRoutines[5] = {};

}  // namespace

// ---- functions without text: (view) or (view, one word) ----

#define STANDIN_VIEW_ACTION(name) \
  STANDIN_EXPORT void STANDIN_API name(intptr_t view) { record(#name, {view}); }
#define STANDIN_VIEW_FLAG(name) \
  STANDIN_EXPORT void STANDIN_API name(intptr_t view, int value) { record(#name, {view, value}); }
#define STANDIN_VIEW_QUERY(type, name)                  \
  STANDIN_EXPORT type STANDIN_API name(intptr_t view) { \
    record(#name, {view});                              \
    return static_cast<type>(scripted(#name));          \
  }
#define STANDIN_FRAME_QUERY(type, name)                                 \
  STANDIN_EXPORT type STANDIN_API name(intptr_t view, intptr_t frame) { \
    record(#name, {view, frame});                                       \
    return static_cast<type>(scripted(#name));                          \
  }
#define STANDIN_TEXT_QUERY(type, name)                  \
  STANDIN_EXPORT type STANDIN_API name(intptr_t view) { \
    record(#name, {view});                              \
    return reinterpret_cast<type>(scriptedText(#name)); \
  }
#define STANDIN_WIDE_SETTER(name)                                            \
  STANDIN_EXPORT void STANDIN_API name(intptr_t view, const wchar_t* text) { \
    record(#name, {view, word(text)}, wideBytes(text));                      \
  }
#define STANDIN_NARROW_SETTER(name)                                       \
  STANDIN_EXPORT void STANDIN_API name(intptr_t view, const char* text) { \
    record(#name, {view, word(text)}, narrowBytes(text));                 \
  }

STANDIN_VIEW_FLAG(wkeSetMouseEnabled)
STANDIN_VIEW_FLAG(wkeSetNpapiPluginsEnabled)
STANDIN_VIEW_FLAG(wkeSetHeadlessEnabled)
STANDIN_VIEW_FLAG(wkeSetDragEnable)
STANDIN_VIEW_FLAG(wkeSetDragDropEnable)
STANDIN_VIEW_FLAG(wkeSetMemoryCacheEnable)
STANDIN_VIEW_FLAG(wkeSetCookieEnabled)
STANDIN_VIEW_FLAG(wkeSetEditable)
STANDIN_VIEW_FLAG(wkeSetCspCheckEnable)
STANDIN_VIEW_FLAG(wkeGC)
STANDIN_VIEW_FLAG(wkeSetResourceGc)
STANDIN_VIEW_FLAG(wkePerformCookieCommand)

STANDIN_VIEW_ACTION(wkeSleep)
STANDIN_VIEW_ACTION(wkeWake)
STANDIN_VIEW_ACTION(wkeStopLoading)
STANDIN_VIEW_ACTION(wkeReload)
STANDIN_VIEW_ACTION(wkeEditorSelectAll)
STANDIN_VIEW_ACTION(wkeEditorUnSelect)
STANDIN_VIEW_ACTION(wkeEditorCopy)
STANDIN_VIEW_ACTION(wkeEditorCut)
STANDIN_VIEW_ACTION(wkeEditorPaste)
STANDIN_VIEW_ACTION(wkeEditorDelete)
STANDIN_VIEW_ACTION(wkeEditorUndo)
STANDIN_VIEW_ACTION(wkeEditorRedo)

// Booleans answer with junk above the low byte unless a test scripts them.
STANDIN_VIEW_QUERY(intptr_t, wkeIsAwake)
STANDIN_VIEW_QUERY(intptr_t, wkeIsLoading)
STANDIN_VIEW_QUERY(intptr_t, wkeIsLoadingSucceeded)
STANDIN_VIEW_QUERY(intptr_t, wkeIsLoadingFailed)
STANDIN_VIEW_QUERY(intptr_t, wkeIsLoadingCompleted)
STANDIN_VIEW_QUERY(intptr_t, wkeIsDocumentReady)
STANDIN_VIEW_QUERY(intptr_t, wkeCanGoBack)
STANDIN_VIEW_QUERY(intptr_t, wkeGoBack)
STANDIN_VIEW_QUERY(intptr_t, wkeCanGoForward)
STANDIN_VIEW_QUERY(intptr_t, wkeGoForward)
STANDIN_VIEW_QUERY(intptr_t, wkeIsCookieEnabled)
STANDIN_VIEW_QUERY(intptr_t, wkeIsProcessingUserGesture)
STANDIN_VIEW_QUERY(int, wkeGetCursorInfoType)
STANDIN_VIEW_QUERY(intptr_t, wkeGlobalExec)
STANDIN_VIEW_QUERY(intptr_t, wkeWebFrameGetMainFrame)
STANDIN_FRAME_QUERY(intptr_t, wkeIsMainFrame)
STANDIN_FRAME_QUERY(intptr_t, wkeIsWebRemoteFrame)
STANDIN_FRAME_QUERY(intptr_t, wkeGetGlobalExecByFrame)

STANDIN_TEXT_QUERY(const char*, wkeGetSource)
STANDIN_TEXT_QUERY(const char*, wkeGetName)
STANDIN_TEXT_QUERY(const char*, wkeGetUserAgent)
// The scripted URL, else the one of the page the view loaded, else null.
STANDIN_EXPORT const char* STANDIN_API wkeGetURL(intptr_t view) {
  record("wkeGetURL", {view});
  if (const char* url = scriptedText("wkeGetURL")) return url;
  View* target = findView(view);
  return target != nullptr && !target->url.empty() ? target->url.c_str() : nullptr;
}
STANDIN_TEXT_QUERY(const char*, wkeGetCookie)
STANDIN_TEXT_QUERY(const wchar_t*, wkeGetCookieW)
STANDIN_TEXT_QUERY(const char*, wkeUtilSerializeToMHTML)

STANDIN_EXPORT const char* STANDIN_API wkeGetFrameUrl(intptr_t view, intptr_t frame) {
  record("wkeGetFrameUrl", {view, frame});
  return scriptedText("wkeGetFrameUrl");
}

// The scripted title, else the title of the page the view loaded, else null.
STANDIN_EXPORT const wchar_t* STANDIN_API wkeGetTitleW(intptr_t view) {
  record("wkeGetTitleW", {view});
  if (const wchar_t* title = scriptedWide("wkeGetTitleW")) return title;
  View* target = findView(view);
  return target != nullptr && !target->title.empty() ? target->title.c_str() : nullptr;
}

// ---- sizes: the view's own unless scripted ----

#define STANDIN_SIZE_QUERY(name, field)                                              \
  STANDIN_EXPORT int STANDIN_API name(intptr_t view) {                               \
    record(#name, {view});                                                           \
    View* target = findView(view);                                                   \
    return static_cast<int>(scripted(#name, target != nullptr ? target->field : 0)); \
  }
STANDIN_SIZE_QUERY(wkeGetWidth, width)
STANDIN_SIZE_QUERY(wkeGetHeight, height)
STANDIN_SIZE_QUERY(wkeGetContentWidth, width)
STANDIN_SIZE_QUERY(wkeGetContentHeight, height)

// ---- texts ----

STANDIN_NARROW_SETTER(wkeSetName)
STANDIN_NARROW_SETTER(wkeSetViewNetInterface)
STANDIN_WIDE_SETTER(wkeSetUserAgentW)
STANDIN_WIDE_SETTER(wkeLoadW)
STANDIN_WIDE_SETTER(wkeLoadURLW)
STANDIN_WIDE_SETTER(wkeLoadHTMLW)
STANDIN_WIDE_SETTER(wkeSetCookieJarPath)
STANDIN_WIDE_SETTER(wkeSetCookieJarFullPath)
STANDIN_WIDE_SETTER(wkeSetLocalStorageFullPath)
STANDIN_WIDE_SETTER(wkeAddPluginDirectory)

STANDIN_EXPORT void STANDIN_API wkeSetDebugConfig(intptr_t view, const char* name, const char* value) {
  record("wkeSetDebugConfig", {view, word(name), word(value)}, narrowBytes(name) + "|" + narrowBytes(value));
}

STANDIN_EXPORT void STANDIN_API wkeLoadHtmlWithBaseUrl(intptr_t view, const char* html, const char* baseUrl) {
  record("wkeLoadHtmlWithBaseUrl", {view, word(html), word(baseUrl)}, narrowBytes(html) + "|" + narrowBytes(baseUrl));
}

STANDIN_EXPORT void STANDIN_API wkeSetCookie(intptr_t view, const char* url, const char* cookie) {
  record("wkeSetCookie", {view, word(url), word(cookie)}, narrowBytes(url) + "|" + narrowBytes(cookie));
}

STANDIN_EXPORT void STANDIN_API wkeInsertCSSByFrame(intptr_t view, intptr_t frame, const char* css) {
  record("wkeInsertCSSByFrame", {view, frame, word(css)}, narrowBytes(css));
}

// The data's bytes as given (its length, not a terminator, bounds them).
STANDIN_EXPORT void STANDIN_API wkePostURLW(intptr_t view, const wchar_t* url, const void* data, int length) {
  std::string dataBytes = data != nullptr ? hex(data, length > 0 ? static_cast<size_t>(length) : 0) : "null";
  record("wkePostURLW", {view, word(url), word(data), length}, wideBytes(url) + "|" + dataBytes);
}

// ---- numbers ----

STANDIN_EXPORT void STANDIN_API wkeSetMediaVolume(intptr_t view, float volume) {
  record("wkeSetMediaVolume", {view, floatBits(volume)});
}
STANDIN_EXPORT float STANDIN_API wkeGetMediaVolume(intptr_t view) {
  record("wkeGetMediaVolume", {view});
  return scriptedFloat("wkeGetMediaVolume");
}
STANDIN_EXPORT void STANDIN_API wkeSetZoomFactor(intptr_t view, float factor) {
  record("wkeSetZoomFactor", {view, floatBits(factor)});
}
STANDIN_EXPORT float STANDIN_API wkeGetZoomFactor(intptr_t view) {
  record("wkeGetZoomFactor", {view});
  return scriptedFloat("wkeGetZoomFactor");
}

STANDIN_EXPORT void STANDIN_API wkeWebFrameGetMainWorldScriptContext(intptr_t view, intptr_t frame, intptr_t context) {
  record("wkeWebFrameGetMainWorldScriptContext", {view, frame, context});
}

// ---- scripts: 64-bit values ----

STANDIN_EXPORT int64_t STANDIN_API wkeRunJSW(intptr_t view, const wchar_t* script) {
  record("wkeRunJSW", {view, word(script)}, wideBytes(script));
  return scripted("wkeRunJSW");
}
STANDIN_EXPORT int64_t STANDIN_API wkeRunJS(intptr_t view, const char* script) {
  record("wkeRunJS", {view, word(script)}, narrowBytes(script));
  return scripted("wkeRunJS");
}
STANDIN_EXPORT int64_t STANDIN_API wkeRunJsByFrame(intptr_t view, intptr_t frame, const char* script, int flag) {
  record("wkeRunJsByFrame", {view, frame, word(script), flag}, narrowBytes(script));
  return scripted("wkeRunJsByFrame");
}

// ---- records built by the caller ----

// The 208-byte proxy record as it is during the call, and the size of its
// heap block then ("block=N", 0 when it is no block of the process heap).
STANDIN_EXPORT void STANDIN_API wkeSetViewProxy(intptr_t view, const void* proxy) {
  std::string bytes = "null";
  SIZE_T block = 0;
  if (proxy != nullptr) {
    bytes = hex(proxy, 208);
    if (HeapValidate(GetProcessHeap(), 0, proxy)) block = HeapSize(GetProcessHeap(), 0, proxy);
  }
  record("wkeSetViewProxy", {view, word(proxy)}, bytes + "|block=" + std::to_string(block));
}

// Engine strings live until the process ends: the engine keeps them.
STANDIN_EXPORT intptr_t STANDIN_API wkeCreateStringW(const wchar_t* text, intptr_t byteLength) {
  const size_t size = text != nullptr && byteLength > 0 ? static_cast<size_t>(byteLength) : 0;
  record("wkeCreateStringW", {word(text), byteLength}, text != nullptr ? hex(text, size) : "null");
  return makeString(std::wstring(text != nullptr ? text : L"", size / sizeof(wchar_t)));
}

// Text: "x1,y1 x2,y2" and then each file's UTF-8 text, "|" before each.
STANDIN_EXPORT void STANDIN_API wkeSetDragFiles(intptr_t view, const POINT* first, const POINT* second,
                                                const intptr_t* files, int count) {
  char points[96] = "null";
  if (first != nullptr && second != nullptr)
    std::snprintf(points, sizeof points, "%ld,%ld %ld,%ld", first->x, first->y, second->x, second->y);
  std::string text = points;
  for (int i = 0; files != nullptr && i < count; ++i) {
    text += '|';
    text += utf8(stringText(files[i]));
  }
  record("wkeSetDragFiles", {view, word(first), word(second), word(files), count}, text);
}

// Paints the view at its current size: pixel (x, y) holds y << 16 | x, rows
// of width x 4 bytes (pitch 0) or `pitch` bytes. Text: "WIDTHxHEIGHT".
STANDIN_EXPORT void STANDIN_API wkePaint(intptr_t view, void* pixels, int pitch) {
  View* target = findView(view);
  const int width = target != nullptr ? target->width : 0;
  const int height = target != nullptr ? target->height : 0;
  record("wkePaint", {view, word(pixels), pitch}, std::to_string(width) + "x" + std::to_string(height));
  if (pixels == nullptr) return;
  const size_t rowBytes = pitch > 0 ? static_cast<size_t>(pitch) : static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + rowBytes * y);
    for (int x = 0; x < width; ++x) row[x] = static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x & 0xFFFF);
  }
}

// ---- routines handed over for one piece of work ----

// Walks "the cookies": calls the visitor once, at once, with the parameter
// and seven more words (0x71 ... 0x77), as the engine's visitor gets 8.
STANDIN_EXPORT void STANDIN_API wkeVisitAllCookie(intptr_t view, intptr_t parameter, void* visitor) {
  record("wkeVisitAllCookie", {view, parameter, word(visitor)});
  if (visitor != nullptr) callRoutine(visitor, {parameter, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77});
}

// Text: the five entries of the callback block, hex words separated by
// spaces. The engine keeps the entries, not the block.
STANDIN_EXPORT int STANDIN_API wkeNetStartUrlRequest(intptr_t view, intptr_t request, intptr_t parameter,
                                                     const intptr_t* callbacks) {
  std::string entries = "null";
  if (callbacks != nullptr) {
    entries.clear();
    char entry[32];
    for (int i = 0; i < 5; ++i) {
      requestRoutines[i] = callbacks[i];
      std::snprintf(entry, sizeof entry, "%s%llx", i ? " " : "", static_cast<unsigned long long>(callbacks[i]));
      entries += entry;
    }
  }
  record("wkeNetStartUrlRequest", {view, request, parameter, word(callbacks)}, entries);
  return static_cast<int>(scripted("wkeNetStartUrlRequest"));
}

// ---- test-only exports ----

// A string result for `function`: `length` bytes (narrow or UTF-16; the
// terminator is added). Until then, or after standinClearTextResult, the
// function answers null.
STANDIN_EXPORT void STANDIN_API standinSetTextResult(const char* function, const void* bytes, int length) {
  std::string text(static_cast<const char*>(bytes), length > 0 ? static_cast<size_t>(length) : 0);
  text.append(4, '\0');
  textResults()[function] = text;
}

STANDIN_EXPORT void STANDIN_API standinClearTextResult(const char* function) { textResults().erase(function); }

// The routine in entry `index` (0..4) of the last request's callback block.
STANDIN_EXPORT intptr_t STANDIN_API standinRequestRoutine(int index) {
  return index >= 0 && index < 5 ? requestRoutines[index] : 0;
}

// A new engine string holding `text`, without recording a call.
STANDIN_EXPORT intptr_t STANDIN_API standinMakeString(const wchar_t* text) {
  return makeString(text != nullptr ? text : L"");
}
