// The binding to the web-view engine, node.dll.
//
// The library is loaded by name at the first engine call, and every function
// is looked up by its exported name at its own first call and kept. A missing
// library or function is fatal: a message box names it and the process ends
// with exit code -1.
//
// Conventions every caller and every replacement engine relies on:
// - Engine functions use the caller-cleans convention (ENGINE_API, __cdecl on
//   32-bit x86). Routines the engine calls back are declared ENGINE_CALLBACK
//   (__stdcall on 32-bit x86, nothing on x86-64), take and return
//   intptr_t-sized words, and reach the engine through CallbackThunk adapters
//   (resources/callback_thunk.h).
// - Handles (view, string, frame, script state) are opaque words: EngineView,
//   EngineString, ... (intptr_t, so both builds behave alike).
// - Functions ending in W take and return zero-ended UTF-16; every other text
//   argument is zero-ended UTF-8 (user keys are ASCII). Returned text belongs
//   to the engine: copy or convert it at once, never free it.
// - Only the low byte of a boolean result counts (the results are declared
//   bool, which reads exactly that byte); boolean arguments are int 0 or 1.
//
// Adding a function: add one row to LK_ENGINE_FUNCTIONS below
//   X(result type, exported name, (parameters), (argument names))
// and it is declared here and bound lazily in engine_api.cpp.
#pragma once

#include <windows.h>

#include <cstdint>

#include "webview/engine_types.h"

// A registration of an event callback: (view, routine, parameter). Passing a
// null routine and parameter 0 withdraws the registration.
#define LK_ENGINE_EVENT(X, name) \
  X(void, name, (EngineView view, EngineRoutine routine, intptr_t parameter), (view, routine, parameter))

// Each row has the form X(result, name, (parameters), (argument names)) and is expanded twice:
// once below to declare, and once in engine_api.cpp to define. In the definition, #name is the
// string handed to GetProcAddress, so the name must be spelled exactly as node.dll exports it. The
// argument list is forwarded verbatim, so it must name every parameter in order. Nothing checks
// the parameter list or result type against the export. Each row is looked up only at its own
// first call, so an export that is never called is never fatal, and the order of rows does not
// matter.
#define LK_ENGINE_FUNCTIONS(X)                                                                                         \
  /* engine start and stop */                                                                                          \
  X(bool, wkeIsInitialize, (), ())                                                                                     \
  X(void, wkeInitialize, (), ())                                                                                       \
  X(void, wkeInitializeEx, (const void* settings), (settings))                                                         \
  X(void, wkeFinalize, (), ())                                                                                         \
  X(void, wkeSetFileSystem,                                                                                            \
    (EngineRoutine open, EngineRoutine close, EngineRoutine size, EngineRoutine read, EngineRoutine seek),             \
    (open, close, size, read, seek))                                                                                   \
  /* views */                                                                                                          \
  X(EngineView, wkeCreateWebView, (), ())                                                                              \
  X(void, wkeDestroyWebView, (EngineView view), (view))                                                                \
  X(void, wkeSetHandle, (EngineView view, HWND window), (view, window))                                                \
  X(HWND, wkeGetHostHWND, (EngineView view), (view))                                                                   \
  X(void, wkeSetTransparent, (EngineView view, int transparent), (view, transparent))                                  \
  X(void, wkeResize, (EngineView view, int width, int height), (view, width, height))                                  \
  X(void, wkeRepaintIfNeeded, (EngineView view), (view))                                                               \
  X(HDC, wkeGetViewDC, (EngineView view), (view))                                                                      \
  X(void, wkeSetUserKeyValue, (EngineView view, const char* key, intptr_t value), (view, key, value))                  \
  X(intptr_t, wkeGetUserKeyValue, (EngineView view, const char* key), (view, key))                                     \
  X(const wchar_t*, wkeGetStringW, (EngineString string), (string))                                                    \
  /* view settings and loading used at start-up */                                                                     \
  X(void, wkeSetNavigationToNewWindowEnable, (EngineView view, int enable), (view, enable))                            \
  X(void, wkeSetTouchEnabled, (EngineView view, int enable), (view, enable))                                           \
  X(void, wkeSetDeviceParameter,                                                                                       \
    (EngineView view, const char* name, const char* value, int intValue, float floatValue),                            \
    (view, name, value, intValue, floatValue))                                                                         \
  X(void, wkeLoadFileW, (EngineView view, const wchar_t* path), (view, path))                                          \
  /* view operations (webview/view_operations.h); booleans are int 0 or 1 */                                           \
  X(const char*, wkeGetSource, (EngineView view), (view))                                                              \
  X(void, wkeSetDebugConfig, (EngineView view, const char* name, const char* value), (view, name, value))              \
  X(void, wkeSetMouseEnabled, (EngineView view, int enable), (view, enable))                                           \
  X(void, wkeSetNpapiPluginsEnabled, (EngineView view, int enable), (view, enable))                                    \
  X(void, wkeSetHeadlessEnabled, (EngineView view, int enable), (view, enable))                                        \
  X(void, wkeSetDragEnable, (EngineView view, int enable), (view, enable))                                             \
  X(void, wkeSetDragDropEnable, (EngineView view, int enable), (view, enable))                                         \
  X(void, wkeSetMemoryCacheEnable, (EngineView view, int enable), (view, enable))                                      \
  X(void, wkeSetViewProxy, (EngineView view, const void* proxy), (view, proxy))                                        \
  X(const char*, wkeGetName, (EngineView view), (view))                                                                \
  X(void, wkeSetName, (EngineView view, const char* name), (view, name))                                               \
  X(void, wkeSleep, (EngineView view), (view))                                                                         \
  X(void, wkeWake, (EngineView view), (view))                                                                          \
  X(bool, wkeIsAwake, (EngineView view), (view))                                                                       \
  X(void, wkeSetUserAgentW, (EngineView view, const wchar_t* agent), (view, agent))                                    \
  X(const char*, wkeGetUserAgent, (EngineView view), (view))                                                           \
  X(void, wkeLoadW, (EngineView view, const wchar_t* target), (view, target))                                          \
  X(void, wkeLoadURLW, (EngineView view, const wchar_t* url), (view, url))                                             \
  X(void, wkeLoadHTMLW, (EngineView view, const wchar_t* html), (view, html))                                          \
  X(void, wkeLoadHtmlWithBaseUrl, (EngineView view, const char* html, const char* baseUrl), (view, html, baseUrl))     \
  X(void, wkePostURLW, (EngineView view, const wchar_t* url, const void* data, int length), (view, url, data, length)) \
  X(const char*, wkeGetURL, (EngineView view), (view))                                                                 \
  X(bool, wkeIsLoading, (EngineView view), (view))                                                                     \
  X(bool, wkeIsLoadingSucceeded, (EngineView view), (view))                                                            \
  X(bool, wkeIsLoadingFailed, (EngineView view), (view))                                                               \
  X(bool, wkeIsLoadingCompleted, (EngineView view), (view))                                                            \
  X(bool, wkeIsDocumentReady, (EngineView view), (view))                                                               \
  X(void, wkeStopLoading, (EngineView view), (view))                                                                   \
  X(void, wkeReload, (EngineView view), (view))                                                                        \
  X(const wchar_t*, wkeGetTitleW, (EngineView view), (view))                                                           \
  X(int, wkeGetWidth, (EngineView view), (view))                                                                       \
  X(int, wkeGetHeight, (EngineView view), (view))                                                                      \
  X(int, wkeGetContentWidth, (EngineView view), (view))                                                                \
  X(int, wkeGetContentHeight, (EngineView view), (view))                                                               \
  X(bool, wkeCanGoBack, (EngineView view), (view))                                                                     \
  X(bool, wkeGoBack, (EngineView view), (view))                                                                        \
  X(bool, wkeCanGoForward, (EngineView view), (view))                                                                  \
  X(bool, wkeGoForward, (EngineView view), (view))                                                                     \
  X(void, wkeEditorSelectAll, (EngineView view), (view))                                                               \
  X(void, wkeEditorUnSelect, (EngineView view), (view))                                                                \
  X(void, wkeEditorCopy, (EngineView view), (view))                                                                    \
  X(void, wkeEditorCut, (EngineView view), (view))                                                                     \
  X(void, wkeEditorPaste, (EngineView view), (view))                                                                   \
  X(void, wkeEditorDelete, (EngineView view), (view))                                                                  \
  X(void, wkeEditorUndo, (EngineView view), (view))                                                                    \
  X(void, wkeEditorRedo, (EngineView view), (view))                                                                    \
  X(const char*, wkeGetCookie, (EngineView view), (view))                                                              \
  X(const wchar_t*, wkeGetCookieW, (EngineView view), (view))                                                          \
  X(void, wkeSetCookie, (EngineView view, const char* url, const char* cookie), (view, url, cookie))                   \
  X(void, wkeSetCookieEnabled, (EngineView view, int enable), (view, enable))                                          \
  X(bool, wkeIsCookieEnabled, (EngineView view), (view))                                                               \
  X(void, wkeSetCookieJarPath, (EngineView view, const wchar_t* path), (view, path))                                   \
  X(void, wkeSetCookieJarFullPath, (EngineView view, const wchar_t* path), (view, path))                               \
  X(void, wkeSetLocalStorageFullPath, (EngineView view, const wchar_t* path), (view, path))                            \
  X(void, wkeSetMediaVolume, (EngineView view, float volume), (view, volume))                                          \
  X(float, wkeGetMediaVolume, (EngineView view), (view))                                                               \
  X(int64_t, wkeRunJSW, (EngineView view, const wchar_t* script), (view, script))                                      \
  X(int64_t, wkeRunJS, (EngineView view, const char* script), (view, script))                                          \
  X(int64_t, wkeRunJsByFrame, (EngineView view, intptr_t frame, const char* script, int flag),                         \
    (view, frame, script, flag))                                                                                       \
  X(void, wkeWebFrameGetMainWorldScriptContext, (EngineView view, intptr_t frame, intptr_t context),                   \
    (view, frame, context))                                                                                            \
  X(intptr_t, wkeGlobalExec, (EngineView view), (view))                                                                \
  X(void, wkeSetZoomFactor, (EngineView view, float factor), (view, factor))                                           \
  X(float, wkeGetZoomFactor, (EngineView view), (view))                                                                \
  X(void, wkeSetEditable, (EngineView view, int editable), (view, editable))                                           \
  X(int, wkeGetCursorInfoType, (EngineView view), (view))                                                              \
  X(EngineString, wkeCreateStringW, (const wchar_t* text, intptr_t byteLength), (text, byteLength))                    \
  X(void, wkeSetDragFiles,                                                                                             \
    (EngineView view, const POINT* first, const POINT* second, const EngineString* files, int count),                  \
    (view, first, second, files, count))                                                                               \
  X(intptr_t, wkeWebFrameGetMainFrame, (EngineView view), (view))                                                      \
  X(void, wkeSetCspCheckEnable, (EngineView view, int enable), (view, enable))                                         \
  X(void, wkeSetViewNetInterface, (EngineView view, const char* netInterface), (view, netInterface))                   \
  X(bool, wkeIsMainFrame, (EngineView view, intptr_t frame), (view, frame))                                            \
  X(bool, wkeIsWebRemoteFrame, (EngineView view, intptr_t frame), (view, frame))                                       \
  X(void, wkePaint, (EngineView view, void* pixels, int pitch), (view, pixels, pitch))                                 \
  X(void, wkeGC, (EngineView view, int value), (view, value))                                                          \
  X(void, wkeAddPluginDirectory, (EngineView view, const wchar_t* path), (view, path))                                 \
  X(intptr_t, wkeGetGlobalExecByFrame, (EngineView view, intptr_t frame), (view, frame))                               \
  X(void, wkeInsertCSSByFrame, (EngineView view, intptr_t frame, const char* css), (view, frame, css))                 \
  X(void, wkeSetResourceGc, (EngineView view, int value), (view, value))                                               \
  X(const char*, wkeGetFrameUrl, (EngineView view, intptr_t frame), (view, frame))                                     \
  X(bool, wkeIsProcessingUserGesture, (EngineView view), (view))                                                       \
  X(void, wkePerformCookieCommand, (EngineView view, int command), (view, command))                                    \
  X(const char*, wkeUtilSerializeToMHTML, (EngineView view), (view))                                                   \
  /* work handed to the engine with routines (webview/network_requests.cpp) */                                         \
  X(void, wkeVisitAllCookie, (EngineView view, intptr_t parameter, EngineRoutine visitor), (view, parameter, visitor)) \
  X(int, wkeNetStartUrlRequest,                                                                                        \
    (EngineView view, intptr_t request, intptr_t parameter, const EngineRoutine* callbacks),                           \
    (view, request, parameter, callbacks))                                                                             \
  /* input, focus and cursor of the host window (each answers "handled") */                                            \
  X(bool, wkeFireKeyDownEvent, (EngineView view, unsigned code, unsigned flags, int systemKey),                        \
    (view, code, flags, systemKey))                                                                                    \
  X(bool, wkeFireKeyUpEvent, (EngineView view, unsigned code, unsigned flags, int systemKey),                          \
    (view, code, flags, systemKey))                                                                                    \
  X(bool, wkeFireKeyPressEvent, (EngineView view, unsigned code, unsigned flags, int systemKey),                       \
    (view, code, flags, systemKey))                                                                                    \
  X(bool, wkeFireMouseEvent, (EngineView view, unsigned message, int x, int y, unsigned flags),                        \
    (view, message, x, y, flags))                                                                                      \
  X(bool, wkeFireContextMenuEvent, (EngineView view, int x, int y, unsigned flags), (view, x, y, flags))               \
  X(bool, wkeFireMouseWheelEvent, (EngineView view, int x, int y, int delta, unsigned flags),                          \
    (view, x, y, delta, flags))                                                                                        \
  X(bool, wkeFireWindowsMessage,                                                                                       \
    (EngineView view, HWND window, unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result),                   \
    (view, window, message, wParam, lParam, result))                                                                   \
  X(void, wkeSetFocus, (EngineView view), (view))                                                                      \
  X(void, wkeKillFocus, (EngineView view), (view))                                                                     \
  X(EngineRect, wkeGetCaretRect, (EngineView view), (view))                                                            \
  /* event callbacks */                                                                                                \
  LK_ENGINE_EVENT(X, wkeOnPaintUpdated)                                                                                \
  LK_ENGINE_EVENT(X, wkeOnTitleChanged)                                                                                \
  LK_ENGINE_EVENT(X, wkeOnURLChanged)                                                                                  \
  LK_ENGINE_EVENT(X, wkeOnURLChanged2)                                                                                 \
  LK_ENGINE_EVENT(X, wkeOnAlertBox)                                                                                    \
  LK_ENGINE_EVENT(X, wkeOnConfirmBox)                                                                                  \
  LK_ENGINE_EVENT(X, wkeOnPromptBox)                                                                                   \
  LK_ENGINE_EVENT(X, wkeOnNavigation)                                                                                  \
  LK_ENGINE_EVENT(X, wkeOnCreateView)                                                                                  \
  LK_ENGINE_EVENT(X, wkeOnDocumentReady)                                                                               \
  LK_ENGINE_EVENT(X, wkeOnDocumentReady2)                                                                              \
  LK_ENGINE_EVENT(X, wkeOnLoadingFinish)                                                                               \
  LK_ENGINE_EVENT(X, wkeOnDownload)                                                                                    \
  LK_ENGINE_EVENT(X, wkeOnConsole)                                                                                     \
  LK_ENGINE_EVENT(X, wkeOnLoadUrlBegin)                                                                                \
  LK_ENGINE_EVENT(X, wkeOnLoadUrlEnd)                                                                                  \
  LK_ENGINE_EVENT(X, wkeOnDidCreateScriptContext)                                                                      \
  LK_ENGINE_EVENT(X, wkeOnWillReleaseScriptContext)                                                                    \
  LK_ENGINE_EVENT(X, wkeNetOnResponse)                                                                                 \
  LK_ENGINE_EVENT(X, wkeOnMouseOverUrlChanged)                                                                         \
  LK_ENGINE_EVENT(X, wkeOnWillMediaLoad)                                                                               \
  X(void, wkeShowDevtools, (EngineView view, const wchar_t* path, EngineRoutine routine, intptr_t parameter),          \
    (view, path, routine, parameter))                                                                                  \
  X(int, wkeNetGetFavicon, (EngineView view, EngineRoutine routine, intptr_t parameter), (view, routine, parameter))

// Drops the argument column and declares each row as an ordinary function of the program.
// ENGINE_API appears only on the pointer type inside the definition, so callers never name the
// engine's calling convention; the wrapper itself uses the default one.
#define LK_DECLARE_ENGINE_FUNCTION(result, name, parameters, arguments) result name parameters;
// Yields one declaration per row. The LK_ENGINE_EVENT rows expand through the same X into (view,
// routine, parameter) declarations. The #undef right after keeps the helper name from reaching
// files that include this header.
LK_ENGINE_FUNCTIONS(LK_DECLARE_ENGINE_FUNCTION)
#undef LK_DECLARE_ENGINE_FUNCTION

// The address of an engine function, loading node.dll first if needed. Never
// returns null: a missing library or function ends the process (exit code -1)
// after a message box that names it.
void* engineFunction(const char* name);
