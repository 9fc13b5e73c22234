// The registry of engine event callbacks: which user key holds each event's
// adapter, which engine function registers (and, given a null routine,
// withdraws) it, and how many words its adapter forwards.
#include <windows.h>

#include <iterator>
#include <string_view>

#include "resources/callback_thunk.h"
#include "webview/browser_view.h"

namespace {

using Registration = void (*)(EngineView, EngineRoutine, intptr_t);

// One row of the registry. unregisterAllCallbacks reads key back with wkeGetUserKeyValue to find
// the stored adapter. wordCount is passed to replaceAdapter when an adapter is built for this
// event.
struct EventCallback {
  const char* key;
  Registration registration;  // null: the engine has no withdrawal call
  int wordCount;
};

// In the order unregisterAllCallbacks withdraws them.
constexpr EventCallback kEventCallbacks[] = {
    {"qvOnTitleChange", wkeOnTitleChanged, 3},
    {"qvOnUrlChange", wkeOnURLChanged, 3},
    {"qvOnUrlChange2", wkeOnURLChanged2, 4},
    {"qvOnAlertBox", wkeOnAlertBox, 3},
    {"qvOnConfirmBox", wkeOnConfirmBox, 3},
    {"qvOnPromptBox", wkeOnPromptBox, 5},
    {"qvOnNavigation", wkeOnNavigation, 4},
    {"qvOnCreateView", wkeOnCreateView, 5},
    {"qvOnDocumentReady", wkeOnDocumentReady, 2},
    {"qvOnDocumentReady2", wkeOnDocumentReady2, 3},
    {"qvOnLoadingFinish", wkeOnLoadingFinish, 5},
    {"qvOnDownload", wkeOnDownload, 3},
    {"qvOnConsole", wkeOnConsole, 7},
    {"qvOnLoadUrlBegin", wkeOnLoadUrlBegin, 4},
    {"qvOnLoadUrlEnd", wkeOnLoadUrlEnd, 6},
    {"qvOnPaintUpdate", wkeOnPaintUpdated, 7},
    {"qvOnDidCreateScriptContext", wkeOnDidCreateScriptContext, 6},
    {"qvOnWillReleaseScriptContext", wkeOnWillReleaseScriptContext, 5},
    {"qvOnResponse", wkeNetOnResponse, 4},
    {"qvOnMouseOverUrlChanged", wkeOnMouseOverUrlChanged, 3},
    {"qvOnWillMediaLoad", wkeOnWillMediaLoad, 4},
    {"qvOnShowDevtools", nullptr, 2},
    {"qvOnNetGetFavicon", nullptr, 4},
    {"qvCookieVisitorCallback", nullptr, 8},
};

// Finds the row by a linear scan that compares text, not pointers. For example, "qvOnShowDevtools"
// matches the twenty-second row, whose word count is 2. An unknown key does not fail; it silently
// gets the first row, the title-change one.
const EventCallback& eventCallback(std::string_view key) {
  for (const EventCallback& event : kEventCallbacks)
    if (key == event.key) return event;
  return kEventCallbacks[0];  // every caller passes a key of the table
}

// These keys are named once so that the table lookup and replaceAdapter use the same string. Their
// rows have no registration call: the routine is handed over with each call instead.
constexpr char kShowDevtools[] = "qvOnShowDevtools";
constexpr char kNetGetFavicon[] = "qvOnNetGetFavicon";

}  // namespace

// Walks the table in its own order and is safe to call twice, because each key it handles is reset
// to 0 and later skipped. Keys that never got an adapter cost one lookup each. For the three rows
// without a registration call, the adapter is only released.
void BrowserView::unregisterAllCallbacks() {
  for (const EventCallback& event : kEventCallbacks) {
    // The adapter was kept as an intptr_t user value of the view; 0 means none is stored.
    void* adapter = reinterpret_cast<void*>(wkeGetUserKeyValue(view_, event.key));
    if (adapter == nullptr) continue;
    // The engine lets go of the adapter before its memory goes.
    if (event.registration != nullptr) event.registration(view_, nullptr, 0);
    releaseCallbackThunk(adapter);
    // Clearing the key means no pointer to the freed adapter stays stored on the view.
    wkeSetUserKeyValue(view_, event.key, 0);
  }
}

// Builds or replaces the adapter stored under the row's key, using the row's word count, then
// registers it with the engine. For example, setOnConsole goes to "qvOnConsole" with 7 words, then
// calls wkeOnConsole(view_, adapter, p).
void BrowserView::setEventCallback(const char* key, EngineRoutine handler, intptr_t parameter) {
  const EventCallback& event = eventCallback(key);
  EngineRoutine adapter = replaceAdapter(event.key, handler, event.wordCount);
  // Called without a null check. Every key passed by the setOn wrappers below has a non-null
  // registration.
  event.registration(view_, adapter, parameter);
}

// Each setter only names its table key. The literal must match the table exactly, or eventCallback
// falls back to the title-change row.
void BrowserView::setOnTitleChange(EngineRoutine h, intptr_t p) { setEventCallback("qvOnTitleChange", h, p); }
void BrowserView::setOnUrlChange(EngineRoutine h, intptr_t p) { setEventCallback("qvOnUrlChange", h, p); }
void BrowserView::setOnUrlChange2(EngineRoutine h, intptr_t p) { setEventCallback("qvOnUrlChange2", h, p); }
void BrowserView::setOnAlertBox(EngineRoutine h, intptr_t p) { setEventCallback("qvOnAlertBox", h, p); }
void BrowserView::setOnConfirmBox(EngineRoutine h, intptr_t p) { setEventCallback("qvOnConfirmBox", h, p); }
void BrowserView::setOnPromptBox(EngineRoutine h, intptr_t p) { setEventCallback("qvOnPromptBox", h, p); }
void BrowserView::setOnNavigation(EngineRoutine h, intptr_t p) { setEventCallback("qvOnNavigation", h, p); }
void BrowserView::setOnCreateView(EngineRoutine h, intptr_t p) { setEventCallback("qvOnCreateView", h, p); }
void BrowserView::setOnDocumentReady(EngineRoutine h, intptr_t p) { setEventCallback("qvOnDocumentReady", h, p); }
void BrowserView::setOnDocumentReady2(EngineRoutine h, intptr_t p) { setEventCallback("qvOnDocumentReady2", h, p); }
void BrowserView::setOnLoadingFinish(EngineRoutine h, intptr_t p) { setEventCallback("qvOnLoadingFinish", h, p); }
void BrowserView::setOnDownload(EngineRoutine h, intptr_t p) { setEventCallback("qvOnDownload", h, p); }
void BrowserView::setOnConsole(EngineRoutine h, intptr_t p) { setEventCallback("qvOnConsole", h, p); }
void BrowserView::setOnLoadUrlBegin(EngineRoutine h, intptr_t p) { setEventCallback("qvOnLoadUrlBegin", h, p); }
void BrowserView::setOnLoadUrlEnd(EngineRoutine h, intptr_t p) { setEventCallback("qvOnLoadUrlEnd", h, p); }
void BrowserView::setOnDidCreateScriptContext(EngineRoutine h, intptr_t p) {
  setEventCallback("qvOnDidCreateScriptContext", h, p);
}
void BrowserView::setOnWillReleaseScriptContext(EngineRoutine h, intptr_t p) {
  setEventCallback("qvOnWillReleaseScriptContext", h, p);
}
void BrowserView::setOnResponse(EngineRoutine h, intptr_t p) { setEventCallback("qvOnResponse", h, p); }
void BrowserView::setOnMouseOverUrlChanged(EngineRoutine h, intptr_t p) {
  setEventCallback("qvOnMouseOverUrlChanged", h, p);
}
void BrowserView::setOnWillMediaLoad(EngineRoutine h, intptr_t p) { setEventCallback("qvOnWillMediaLoad", h, p); }

// Uses the word count of 2 from the table. The path becomes UTF-16 through wideCharsOrNull. The
// adapter stays stored under its key until it is replaced or unregisterAllCallbacks releases it.
void BrowserView::showDevtools(EngineRoutine handler, const ByteArray& path, intptr_t parameter) {
  EngineRoutine adapter = replaceAdapter(kShowDevtools, handler, eventCallback(kShowDevtools).wordCount);
  wkeShowDevtools(view_, wideCharsOrNull(path), adapter, parameter);
}

// Converts the text to UTF-16 with toWide, because wkeShowDevtools takes a wide path.
void BrowserView::showDevtoolsText(EngineRoutine handler, const AnsiText& path, intptr_t parameter) {
  showDevtools(handler, toWide(path), parameter);
}

// Uses the word count of 4 from the table and returns the engine's int result unchanged.
int BrowserView::getFavicon(EngineRoutine handler, intptr_t parameter) {
  EngineRoutine adapter = replaceAdapter(kNetGetFavicon, handler, eventCallback(kNetGetFavicon).wordCount);
  return wkeNetGetFavicon(view_, adapter, parameter);
}
