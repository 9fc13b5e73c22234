// The engine functions the program binds, exported by name with the
// caller-cleans convention. What each does here:
//
// Real: start and stop, the file system, views, size, surface and paint
// reports, user keys, strings, loading (files through the program's hooks,
// URLs, HTML), reload and stop, history, title, URL, loading state, the
// editor commands, scripts (run, results not returned), user agent,
// navigator.platform, zoom, input (mouse, wheel, keys, characters, context
// menu), focus, caret, cursor, wkePaint, and the events title, URL,
// document ready and loading finished.
// Inert (accepted, stored or answered neutrally): the other events, cookies,
// proxy and network interface, plugins, drag and drop, media volume (kept),
// frames and script contexts, CSP switch, memory and resource GC, MHTML,
// devtools, favicon, URL requests and transparency (kept, not painted).
#include <cstring>

#include "cdp_engine/calling_convention.h"
#include "cdp_engine/engine.h"
#include "cdp_engine/page_requests.h"
#include "cdp_engine/input.h"
#include "cdp_engine/text.h"
#include "cdp_engine/views.h"

using namespace cdp;

namespace {

// The engine's answers that are text: kept per function until its next call.
const char* keepText(std::string& slot, std::string text) {
  // The pointer stays valid only until the slot is written again. Each caller passes its own
  // static string, so a result lasts until that same function's next call.
  slot = std::move(text);
  return slot.c_str();
}

// Wide-text counterpart of keepText, with the same lifetime rule.
const wchar_t* keepWideText(std::wstring& slot, std::wstring text) {
  slot = std::move(text);
  return slot.c_str();
}

// Registering again under the same name replaces the earlier routine and parameter. An unknown
// view handle is ignored.
void registerEvent(const char* name, intptr_t view, void* routine, intptr_t parameter) {
  if (View* target = findView(view)) target->events[name] = {routine, parameter};
}

// quoteJson turns the command into a script string literal: "copy" gives
// document.execCommand("copy").
std::string editorCommand(const char* command) {
  return std::string("document.execCommand(") + quoteJson(command) + ")";
}

}  // namespace

// ---- engine start and stop ----

CDP_EXPORT bool CDP_API wkeIsInitialize() { return engine().initialised; }
// startEngine returns at once once initialised, so repeated calls start nothing more.
CDP_EXPORT void CDP_API wkeInitialize() { startEngine(); }
// The settings record (proxy, mask) has nothing a DevTools browser takes.
CDP_EXPORT void CDP_API wkeInitializeEx(const void*) { startEngine(); }
CDP_EXPORT void CDP_API wkeFinalize() { stopEngine(); }

// The five routines are stored as given, in this order, replacing any earlier set; none is checked
// for null.
CDP_EXPORT void CDP_API wkeSetFileSystem(void* open, void* close, void* size, void* read, void* seek) {
  engine().fileSystem = {open, close, size, read, seek};
}

// ---- views ----

CDP_EXPORT intptr_t CDP_API wkeCreateWebView() {
  // A null view becomes handle 0, which every other export fails to find.
  View* view = createView();
  return view != nullptr ? view->handle : 0;
}

CDP_EXPORT void CDP_API wkeDestroyWebView(intptr_t view) {
  if (View* target = findView(view)) destroyView(target);
}

CDP_EXPORT void CDP_API wkeSetHandle(intptr_t view, HWND window) {
  if (View* target = findView(view)) target->host = window;
}

CDP_EXPORT HWND CDP_API wkeGetHostHWND(intptr_t view) {
  View* target = findView(view);
  return target != nullptr ? target->host : nullptr;
}

// Only the low byte of the flag counts: 0x100 gives false and 0x101 gives true.
CDP_EXPORT void CDP_API wkeSetTransparent(intptr_t view, int transparent) {
  if (View* target = findView(view)) target->transparent = (transparent & 0xFF) != 0;
}

// The stored size and the surface are handled by resizeView; an unknown handle does nothing.
CDP_EXPORT void CDP_API wkeResize(intptr_t view, int width, int height) {
  if (View* target = findView(view)) resizeView(*target, width, height);
}

// Frames arrive on their own and are reported when they do.
CDP_EXPORT void CDP_API wkeRepaintIfNeeded(intptr_t) {}

CDP_EXPORT HDC CDP_API wkeGetViewDC(intptr_t view) {
  View* target = findView(view);
  return target != nullptr ? target->surface.dc() : nullptr;
}

// Copies the view's current surface into the caller's buffer, whose row length in bytes is
// `pitch`.
CDP_EXPORT void CDP_API wkePaint(intptr_t view, void* pixels, int pitch) {
  if (View* target = findView(view)) target->surface.copyTo(pixels, pitch);
}

// A second call with the same key overwrites the value; a null key is ignored.
CDP_EXPORT void CDP_API wkeSetUserKeyValue(intptr_t view, const char* key, intptr_t value) {
  if (View* target = findView(view); target != nullptr && key != nullptr) target->userKeys[key] = value;
}

// An unknown view, a null key and a missing key all give 0, so a stored 0 cannot be told from an
// absent key.
CDP_EXPORT intptr_t CDP_API wkeGetUserKeyValue(intptr_t view, const char* key) {
  View* target = findView(view);
  if (target == nullptr || key == nullptr) return 0;
  auto found = target->userKeys.find(key);
  return found != target->userKeys.end() ? found->second : 0;
}

CDP_EXPORT const wchar_t* CDP_API wkeGetStringW(intptr_t string) { return stringText(string); }

// byteLength counts bytes: 10 gives 5 wchar_t, and an odd count rounds down. Zero or a negative
// value means the text ends at its terminator.
CDP_EXPORT intptr_t CDP_API wkeCreateStringW(const wchar_t* text, intptr_t byteLength) {
  if (text == nullptr) return makeString(L"");
  return makeString(byteLength > 0 ? std::wstring(text, size_t(byteLength) / sizeof(wchar_t)) : std::wstring(text));
}

// ---- settings and loading ----

CDP_EXPORT void CDP_API wkeSetNavigationToNewWindowEnable(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetTouchEnabled(intptr_t, int) {}

// Only "navigator.platform" is acted on; every other name, and the trailing int and float, are
// ignored.
CDP_EXPORT void CDP_API wkeSetDeviceParameter(intptr_t view, const char* name, const char* value, int, float) {
  View* target = findView(view);
  if (target == nullptr || name == nullptr || value == nullptr) return;
  // Set by a script in every new document: the protocol's own navigator
  // override is deprecated.
  if (std::string(name) == "navigator.platform") {
    target->platform = value;
    setUpPlatform(*target);
  }
}

CDP_EXPORT void CDP_API wkeLoadFileW(intptr_t view, const wchar_t* path) {
  if (View* target = findView(view)) loadFile(*target, path);
}

// Only the exact prefixes "file:" and "FILE:" go to loadFile with the original wide text. Any
// other spelling, such as "File:", goes through loadUrl.
CDP_EXPORT void CDP_API wkeLoadURLW(intptr_t view, const wchar_t* url) {
  View* target = findView(view);
  if (target == nullptr || url == nullptr) return;
  std::string text = utf8(url);
  if (text.rfind("file:", 0) == 0 || text.rfind("FILE:", 0) == 0)
    loadFile(*target, url);
  else
    loadUrl(*target, text);
}

CDP_EXPORT void CDP_API wkeLoadW(intptr_t view, const wchar_t* target) { wkeLoadURLW(view, target); }

// The HTML is sent as a data URL of its UTF-8 bytes, so no file or server is involved.
CDP_EXPORT void CDP_API wkeLoadHTMLW(intptr_t view, const wchar_t* html) {
  View* target = findView(view);
  if (target == nullptr || html == nullptr) return;
  loadUrl(
      *target, "data:text/html;charset=utf-8," + [&] {
        std::string escaped;
        for (unsigned char c : utf8(html)) {
          static const char hex[] = "0123456789ABCDEF";
          // Alphanumerics, bytes at or above 0x80 and the listed characters are kept as they are;
          // every other byte is percent-encoded, so '#' becomes %23, '%' becomes %25 and a newline
          // becomes %0A.
          if (isalnum(c) || c >= 0x80 || strchr("-_.~ !*'();:@&=+$,/?[]<>\"{}|^`", c) != nullptr)
            escaped += static_cast<char>(c);
          else
            escaped += '%', escaped += hex[c >> 4], escaped += hex[c & 15];
        }
        return escaped;
      }());
}

// The base URL is ignored. The narrow HTML is widened and goes through wkeLoadHTMLW, becoming a
// data URL like any other HTML.
CDP_EXPORT void CDP_API wkeLoadHtmlWithBaseUrl(intptr_t view, const char* html, const char*) {
  if (html == nullptr) return;
  wkeLoadHTMLW(view, wide(html).c_str());
}

// The post data and its length are ignored, so this is a plain load of the URL.
CDP_EXPORT void CDP_API wkePostURLW(intptr_t view, const wchar_t* url, const void*, int) { wkeLoadURLW(view, url); }

// Returns the view's last known URL as UTF-8, or "" for an unknown view.
CDP_EXPORT const char* CDP_API wkeGetURL(intptr_t view) {
  static std::string text;
  View* target = findView(view);
  return keepText(text, target != nullptr ? utf8(target->url) : std::string());
}

CDP_EXPORT bool CDP_API wkeIsLoading(intptr_t view) {
  View* target = findView(view);
  return target != nullptr && target->loading;
}
// True only once loading has ended and the document reported ready. Since failure is never
// reported, a finished load without a ready document is neither succeeded nor failed.
CDP_EXPORT bool CDP_API wkeIsLoadingSucceeded(intptr_t view) {
  View* target = findView(view);
  return target != nullptr && !target->loading && target->documentReady;
}
CDP_EXPORT bool CDP_API wkeIsLoadingFailed(intptr_t) { return false; }
CDP_EXPORT bool CDP_API wkeIsLoadingCompleted(intptr_t view) {
  View* target = findView(view);
  return target != nullptr && !target->loading;
}
CDP_EXPORT bool CDP_API wkeIsDocumentReady(intptr_t view) {
  View* target = findView(view);
  return target != nullptr && target->documentReady;
}

// Sent without waiting, routed to the view's own page session.
CDP_EXPORT void CDP_API wkeStopLoading(intptr_t view) {
  if (View* target = findView(view)) engine().connection.send("Page.stopLoading", "{}", target->session);
}
CDP_EXPORT void CDP_API wkeReload(intptr_t view) {
  if (View* target = findView(view)) engine().connection.send("Page.reload", "{}", target->session);
}

// Returns the title last stored on the view; no request reaches the browser.
CDP_EXPORT const wchar_t* CDP_API wkeGetTitleW(intptr_t view) {
  static std::wstring text;
  View* target = findView(view);
  return keepWideText(text, target != nullptr ? target->title : std::wstring());
}

CDP_EXPORT int CDP_API wkeGetWidth(intptr_t view) {
  View* target = findView(view);
  return target != nullptr ? target->width : 0;
}
CDP_EXPORT int CDP_API wkeGetHeight(intptr_t view) {
  View* target = findView(view);
  return target != nullptr ? target->height : 0;
}
// The document's own size would need a reply the GUI thread cannot wait
// for; the view's size is the neutral answer.
CDP_EXPORT int CDP_API wkeGetContentWidth(intptr_t view) { return wkeGetWidth(view); }
CDP_EXPORT int CDP_API wkeGetContentHeight(intptr_t view) { return wkeGetHeight(view); }

// History length is not asked for, so every known view claims it can go back. history.back()
// simply does nothing on a page's first entry.
CDP_EXPORT bool CDP_API wkeCanGoBack(intptr_t view) { return findView(view) != nullptr; }
CDP_EXPORT bool CDP_API wkeGoBack(intptr_t view) {
  View* target = findView(view);
  if (target != nullptr) runScript(*target, "history.back()");
  return target != nullptr;
}
CDP_EXPORT bool CDP_API wkeCanGoForward(intptr_t view) { return findView(view) != nullptr; }
CDP_EXPORT bool CDP_API wkeGoForward(intptr_t view) {
  View* target = findView(view);
  if (target != nullptr) runScript(*target, "history.forward()");
  return target != nullptr;
}

// Each use defines one export that runs the named execCommand in the view's page.
#define CDP_EDITOR(name, command)                                                  \
  CDP_EXPORT void CDP_API name(intptr_t view) {                                    \
    if (View* target = findView(view)) runScript(*target, editorCommand(command)); \
  }
CDP_EDITOR(wkeEditorSelectAll, "selectAll")
CDP_EDITOR(wkeEditorUnSelect, "unselect")
CDP_EDITOR(wkeEditorCopy, "copy")
CDP_EDITOR(wkeEditorCut, "cut")
CDP_EDITOR(wkeEditorPaste, "paste")
CDP_EDITOR(wkeEditorDelete, "delete")
CDP_EDITOR(wkeEditorUndo, "undo")
CDP_EDITOR(wkeEditorRedo, "redo")
#undef CDP_EDITOR

CDP_EXPORT const char* CDP_API wkeGetSource(intptr_t) { return ""; }
// Inert settings: accepted and dropped.
CDP_EXPORT void CDP_API wkeSetDebugConfig(intptr_t, const char*, const char*) {}
CDP_EXPORT void CDP_API wkeSetMouseEnabled(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetNpapiPluginsEnabled(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetHeadlessEnabled(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetDragEnable(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetDragDropEnable(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetMemoryCacheEnable(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetViewProxy(intptr_t, const void*) {}

// Returns the stored name, or "" for an unknown view.
CDP_EXPORT const char* CDP_API wkeGetName(intptr_t view) {
  static std::string text;
  View* target = findView(view);
  return keepText(text, target != nullptr ? target->name : std::string());
}
CDP_EXPORT void CDP_API wkeSetName(intptr_t view, const char* name) {
  if (View* target = findView(view)) target->name = name != nullptr ? name : "";
}

// Only the flag changes: nothing is sent, and the page keeps running and sending frames.
CDP_EXPORT void CDP_API wkeSleep(intptr_t view) {
  if (View* target = findView(view)) target->awake = false;
}
CDP_EXPORT void CDP_API wkeWake(intptr_t view) {
  if (View* target = findView(view)) target->awake = true;
}
CDP_EXPORT bool CDP_API wkeIsAwake(intptr_t view) {
  View* target = findView(view);
  return target != nullptr && target->awake;
}

// The agent is kept for wkeGetUserAgent and sent to the browser for this view's session. The
// getter returns the kept text, not anything read back from the browser.
CDP_EXPORT void CDP_API wkeSetUserAgentW(intptr_t view, const wchar_t* agent) {
  View* target = findView(view);
  if (target == nullptr || agent == nullptr) return;
  target->userAgent = utf8(agent);
  engine().connection.send("Emulation.setUserAgentOverride", "{\"userAgent\":" + quoteJson(target->userAgent) + "}",
                           target->session);
}
CDP_EXPORT const char* CDP_API wkeGetUserAgent(intptr_t view) {
  static std::string text;
  View* target = findView(view);
  return keepText(text, target != nullptr ? target->userAgent : std::string());
}

// Cookies are not reached: reads give empty text and writes do nothing.
CDP_EXPORT const char* CDP_API wkeGetCookie(intptr_t) { return ""; }
CDP_EXPORT const wchar_t* CDP_API wkeGetCookieW(intptr_t) { return L""; }
CDP_EXPORT void CDP_API wkeSetCookie(intptr_t, const char*, const char*) {}
CDP_EXPORT void CDP_API wkeSetCookieEnabled(intptr_t, int) {}
// Answers enabled for any known view, since nothing turns cookies off.
CDP_EXPORT bool CDP_API wkeIsCookieEnabled(intptr_t view) { return findView(view) != nullptr; }
CDP_EXPORT void CDP_API wkeSetCookieJarPath(intptr_t, const wchar_t*) {}
CDP_EXPORT void CDP_API wkeSetCookieJarFullPath(intptr_t, const wchar_t*) {}
// The browser's profile keeps local storage; its place is the engine's.
CDP_EXPORT void CDP_API wkeSetLocalStorageFullPath(intptr_t, const wchar_t*) {}
CDP_EXPORT void CDP_API wkePerformCookieCommand(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeVisitAllCookie(intptr_t, intptr_t, void*) {}

// The volume is kept and read back, but it is not passed to the page.
CDP_EXPORT void CDP_API wkeSetMediaVolume(intptr_t view, float volume) {
  if (View* target = findView(view)) target->mediaVolume = volume;
}
CDP_EXPORT float CDP_API wkeGetMediaVolume(intptr_t view) {
  View* target = findView(view);
  return target != nullptr ? target->mediaVolume : 0.0f;
}

// Scripts run without waiting for their value: the answer is undefined (0).
CDP_EXPORT int64_t CDP_API wkeRunJSW(intptr_t view, const wchar_t* script) {
  // The value is always 0, whether or not the script ran.
  if (View* target = findView(view); target != nullptr && script != nullptr) runScript(*target, utf8(script));
  return 0;
}
CDP_EXPORT int64_t CDP_API wkeRunJS(intptr_t view, const char* script) {
  if (View* target = findView(view); target != nullptr && script != nullptr) runScript(*target, script);
  return 0;
}
// The frame argument and the trailing int are ignored: every script runs in the view's page.
CDP_EXPORT int64_t CDP_API wkeRunJsByFrame(intptr_t view, intptr_t, const char* script, int) {
  return wkeRunJS(view, script);
}
CDP_EXPORT void CDP_API wkeWebFrameGetMainWorldScriptContext(intptr_t, intptr_t, intptr_t) {}
CDP_EXPORT intptr_t CDP_API wkeGlobalExec(intptr_t) { return 0; }
CDP_EXPORT intptr_t CDP_API wkeGetGlobalExecByFrame(intptr_t, intptr_t) { return 0; }
// A known view has exactly one frame, numbered 1; wkeIsMainFrame accepts only that number.
CDP_EXPORT intptr_t CDP_API wkeWebFrameGetMainFrame(intptr_t view) { return findView(view) != nullptr ? 1 : 0; }
CDP_EXPORT bool CDP_API wkeIsMainFrame(intptr_t view, intptr_t frame) {
  return findView(view) != nullptr && frame == 1;
}
CDP_EXPORT bool CDP_API wkeIsWebRemoteFrame(intptr_t, intptr_t) { return false; }
CDP_EXPORT const char* CDP_API wkeGetFrameUrl(intptr_t view, intptr_t) { return wkeGetURL(view); }
// The CSS becomes a string literal inside a script that appends a style element, to the head or,
// when there is none, to the root element.
CDP_EXPORT void CDP_API wkeInsertCSSByFrame(intptr_t view, intptr_t, const char* css) {
  View* target = findView(view);
  if (target == nullptr || css == nullptr) return;
  runScript(*target, "(function(){var s=document.createElement('style');s.textContent=" + quoteJson(css) +
                         ";(document.head||document.documentElement).appendChild(s);})()");
}

CDP_EXPORT void CDP_API wkeSetZoomFactor(intptr_t view, float factor) {
  View* target = findView(view);
  // !(factor > 0) rejects zero, negative values and NaN alike.
  if (target == nullptr || !(factor > 0)) return;
  target->zoom = factor;
  // The CSS zoom of the root element is set; std::to_string writes six decimals, so 1.5 becomes
  // "1.500000".
  runScript(*target, "document.documentElement.style.zoom=" + std::to_string(factor));
}
CDP_EXPORT float CDP_API wkeGetZoomFactor(intptr_t view) {
  View* target = findView(view);
  return target != nullptr ? target->zoom : 0.0f;
}
CDP_EXPORT void CDP_API wkeSetEditable(intptr_t view, int editable) {
  // Only the low byte of the flag counts, as in wkeSetTransparent.
  if (View* target = findView(view))
    runScript(*target, std::string("document.designMode=") + ((editable & 0xFF) ? "'on'" : "'off'"));
}
// The engine's cursor kinds: 0 pointer (arrow), 1 cross, 2 hand, 3 I-beam, 4 wait, 5 help.
CDP_EXPORT int CDP_API wkeGetCursorInfoType(intptr_t view) {
  // Any other CSS cursor, including "default", "auto" and an empty string, gives 0.
  View* target = findView(view);
  if (target == nullptr) return 0;
  const std::string& css = target->cursor;
  if (css == "crosshair") return 1;
  if (css == "pointer") return 2;
  if (css == "text") return 3;
  if (css == "wait") return 4;
  if (css == "help") return 5;
  return 0;
}

// Files dropped onto the view at `client` (view coordinates); `screen` is
// not needed by the browser.
CDP_EXPORT void CDP_API wkeSetDragFiles(intptr_t view, const POINT* client, const POINT* screen, const intptr_t* files,
                                        int count) {
  View* target = findView(view);
  // Nothing is dropped without a view, a point, a list and a positive count.
  if (target == nullptr || client == nullptr || files == nullptr || count <= 0) return;
  std::vector<std::wstring> paths;
  // At most 1000 entries are read, whatever `count` says.
  for (int i = 0; i < count && i < 1000; ++i) paths.push_back(stringText(files[i]));
  dropFiles(*target, *client, paths);
}
// Inert switches: accepted and dropped, with neutral answers where a value is returned.
CDP_EXPORT void CDP_API wkeSetCspCheckEnable(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetViewNetInterface(intptr_t, const char*) {}
CDP_EXPORT void CDP_API wkeGC(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeSetResourceGc(intptr_t, int) {}
CDP_EXPORT void CDP_API wkeAddPluginDirectory(intptr_t, const wchar_t*) {}
CDP_EXPORT bool CDP_API wkeIsProcessingUserGesture(intptr_t) { return false; }
CDP_EXPORT const char* CDP_API wkeUtilSerializeToMHTML(intptr_t) { return ""; }
CDP_EXPORT int CDP_API wkeNetStartUrlRequest(intptr_t, intptr_t, intptr_t, void* const*) { return 0; }

// ---- input, focus and cursor ----

CDP_EXPORT bool CDP_API wkeFireKeyDownEvent(intptr_t view, unsigned code, unsigned flags, int) {
  // False for an unknown view; otherwise fireKey's own answer.
  View* target = findView(view);
  return target != nullptr && fireKey(*target, true, code, flags);
}
CDP_EXPORT bool CDP_API wkeFireKeyUpEvent(intptr_t view, unsigned code, unsigned flags, int) {
  View* target = findView(view);
  return target != nullptr && fireKey(*target, false, code, flags);
}
// A key press is sent as a character, not as a key event.
CDP_EXPORT bool CDP_API wkeFireKeyPressEvent(intptr_t view, unsigned code, unsigned flags, int) {
  View* target = findView(view);
  return target != nullptr && fireChar(*target, code, flags);
}
CDP_EXPORT bool CDP_API wkeFireMouseEvent(intptr_t view, unsigned message, int x, int y, unsigned flags) {
  View* target = findView(view);
  return target != nullptr && fireMouse(*target, message, x, y, flags);
}
CDP_EXPORT bool CDP_API wkeFireContextMenuEvent(intptr_t view, int x, int y, unsigned flags) {
  View* target = findView(view);
  return target != nullptr && fireContextMenu(*target, x, y, flags);
}
CDP_EXPORT bool CDP_API wkeFireMouseWheelEvent(intptr_t view, int x, int y, int delta, unsigned flags) {
  View* target = findView(view);
  return target != nullptr && fireWheel(*target, x, y, delta, flags);
}
// Only WM_SETCURSOR is handled. The result is set to TRUE before the page's cursor is applied, and
// the return value is setCursorFromPage's.
CDP_EXPORT bool CDP_API wkeFireWindowsMessage(intptr_t view, HWND, unsigned message, WPARAM, LPARAM, LRESULT* result) {
  View* target = findView(view);
  if (target == nullptr || message != WM_SETCURSOR) return false;
  if (result != nullptr) *result = TRUE;
  return setCursorFromPage(*target);
}
CDP_EXPORT void CDP_API wkeSetFocus(intptr_t view) {
  // Sent without waiting; the page keeps this emulation afterwards, since wkeKillFocus sends
  // nothing.
  if (View* target = findView(view))
    engine().connection.send("Emulation.setFocusEmulationEnabled", "{\"enabled\":true}", target->session);
}
// The page keeps its focus emulation: a field keeps its caret and text when
// the window comes back, as in a focused browser tab that was switched away.
CDP_EXPORT void CDP_API wkeKillFocus(intptr_t) {}

// The caret is read from the view's stored rectangle, with each side converted to int; an unknown
// view gives an empty rectangle.
CDP_EXPORT EngineRect CDP_API wkeGetCaretRect(intptr_t view) {
  View* target = findView(view);
  if (target == nullptr) return {0, 0, 0, 0};
  return {static_cast<int>(target->caret.left), static_cast<int>(target->caret.top),
          static_cast<int>(target->caret.right), static_cast<int>(target->caret.bottom)};
}

// ---- event callbacks ----

#define CDP_EVENT(name)                                                            \
  CDP_EXPORT void CDP_API name(intptr_t view, void* routine, intptr_t parameter) { \
    registerEvent(#name, view, routine, parameter);                                \
  }

// #name makes the export's own name the key in events: wkeOnTitleChanged is stored under
// "wkeOnTitleChanged".
CDP_EVENT(wkeOnPaintUpdated)
CDP_EVENT(wkeOnTitleChanged)
CDP_EVENT(wkeOnURLChanged)
CDP_EVENT(wkeOnURLChanged2)
CDP_EVENT(wkeOnAlertBox)
CDP_EVENT(wkeOnConfirmBox)
CDP_EVENT(wkeOnPromptBox)
CDP_EVENT(wkeOnNavigation)
CDP_EVENT(wkeOnCreateView)
CDP_EVENT(wkeOnDocumentReady)
CDP_EVENT(wkeOnDocumentReady2)
CDP_EVENT(wkeOnLoadingFinish)
CDP_EVENT(wkeOnDownload)
CDP_EVENT(wkeOnConsole)
CDP_EVENT(wkeOnLoadUrlBegin)
CDP_EVENT(wkeOnLoadUrlEnd)
CDP_EVENT(wkeOnDidCreateScriptContext)
CDP_EVENT(wkeOnWillReleaseScriptContext)
CDP_EVENT(wkeNetOnResponse)
CDP_EVENT(wkeOnMouseOverUrlChanged)
CDP_EVENT(wkeOnWillMediaLoad)
#undef CDP_EVENT

CDP_EXPORT void CDP_API wkeShowDevtools(intptr_t view, const wchar_t*, void* routine, intptr_t parameter) {
  // The devtools path is ignored; the routine is only stored, under this export's name.
  registerEvent("wkeShowDevtools", view, routine, parameter);
}
CDP_EXPORT int CDP_API wkeNetGetFavicon(intptr_t view, void* routine, intptr_t parameter) {
  // No favicon is fetched; the routine is only stored and 0 is returned.
  registerEvent("wkeNetGetFavicon", view, routine, parameter);
  return 0;
}
