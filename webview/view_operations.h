// The plain view operations of BrowserView, as tables.
//
// Each operation takes the view handle its BrowserView holds, converts its
// arguments to the forms its engine function takes, calls that function once
// and converts the result back. Most of them do nothing else, so they are
// rows here rather than hand-written copies: the rows declare the operations
// inside BrowserView (in this fixed order, which is the order of the class's
// table of operations) and define them in webview/view_operations.cpp.
//
//   X(result type, operation, (parameters), result form, engine call)
//   H(result type, operation, (parameters))     written by hand elsewhere
//
// Argument forms used in the engine calls (webview/view_operations.cpp):
//   text.c_str()         an AnsiText's bytes as they are (ASCII or UTF-8)
//   utf8Text(text)       toUtf8(text): code page 936 converted to UTF-8
//   wideText(text)       toWide(text): code page 936 converted to UTF-16
//   wideCharsOrNull(bytes)  UTF-16 the caller made, with its zero unit; null when empty
//   engineBool(flag)     0 or 1
// Result forms:
//   textResult           the engine's bytes, unchanged; null gives ""
//   utf8ToAnsi           the engine's UTF-8 converted to code page 936; null gives ""
//   wideResult           UTF-16 with its zero unit; null gives the two bytes 00 00
//   toAnsi               UTF-16 converted to code page 936; null gives ""
//   (empty)              the engine's value as it is (bool counts its low byte only)
//
// Texts converted for a call live only for that call (they are temporaries
// of the call's full expression): the engine copies what it keeps.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "webview/engine_api.h"
#include "base/text_convert.h"

// A default argument in the declaration; nothing in the definition
// (webview/view_operations.cpp redefines it before it defines the rows).
#define LK_OPTIONAL(value) = value

// getSource ... loadHtmlWithBaseUrlUtf8, before loadFileW and loadFile.
#define LK_VIEW_OPERATIONS_BEFORE_LOAD_FILE(X, H)                                                        \
  X(AnsiText, getSource, (), textResult, wkeGetSource(view_))                                            \
  X(void, setDebugConfig, (const AnsiText& name, const AnsiText& value), ,                               \
    wkeSetDebugConfig(view_, name.c_str(), utf8Text(value)))                                             \
  X(void, setDebugConfigUtf8, (const AnsiText& name, const AnsiText& value), ,                           \
    wkeSetDebugConfig(view_, name.c_str(), value.c_str()))                                               \
  X(void, setNavigationToNewWindowEnable, (bool enable), ,                                               \
    wkeSetNavigationToNewWindowEnable(view_, engineBool(enable)))                                        \
  X(void, setMouseEnabled, (bool enable), , wkeSetMouseEnabled(view_, engineBool(enable)))               \
  X(void, setTouchEnabled, (bool enable), , wkeSetTouchEnabled(view_, engineBool(enable)))               \
  X(void, setNpapiPluginsEnabled, (bool enable), , wkeSetNpapiPluginsEnabled(view_, engineBool(enable))) \
  X(void, setHeadlessEnabled, (bool enable), , wkeSetHeadlessEnabled(view_, engineBool(enable)))         \
  X(void, setDragEnable, (bool enable), , wkeSetDragEnable(view_, engineBool(enable)))                   \
  X(void, setDragDropEnable, (bool enable), , wkeSetDragDropEnable(view_, engineBool(enable)))           \
  X(void, setMemoryCacheEnable, (bool enable), , wkeSetMemoryCacheEnable(view_, engineBool(enable)))     \
  /* the engine copies the 208-byte proxy record during the call */                                      \
  H(void, setViewProxy,                                                                                  \
    (int type, const AnsiText& host, int port, const AnsiText& user LK_OPTIONAL({}),                     \
     const AnsiText& password LK_OPTIONAL({})))                                                          \
  X(AnsiText, getName, (), textResult, wkeGetName(view_))                                                \
  X(void, setName, (const AnsiText& name), , wkeSetName(view_, name.c_str()))                            \
  X(void, sleep, (), , wkeSleep(view_))                                                                  \
  X(void, wake, (), , wkeWake(view_))                                                                    \
  X(bool, isAwake, (), , wkeIsAwake(view_))                                                              \
  X(void, setUserAgent, (const AnsiText& agent), , wkeSetUserAgentW(view_, wideText(agent)))             \
  X(void, setUserAgentW, (const ByteArray& agent), , wkeSetUserAgentW(view_, wideCharsOrNull(agent)))    \
  X(AnsiText, getUserAgent, (), textResult, wkeGetUserAgent(view_))                                      \
  X(void, loadW, (const ByteArray& target), , wkeLoadW(view_, wideCharsOrNull(target)))                  \
  X(void, load, (const AnsiText& target), , wkeLoadW(view_, wideText(target)))                           \
  X(void, loadURLW, (const ByteArray& url), , wkeLoadURLW(view_, wideCharsOrNull(url)))                  \
  X(void, loadURL, (const AnsiText& url), , wkeLoadURLW(view_, wideText(url)))                           \
  X(void, loadHTMLW, (const ByteArray& html), , wkeLoadHTMLW(view_, wideCharsOrNull(html)))              \
  X(void, loadHTML, (const AnsiText& html), , wkeLoadHTMLW(view_, wideText(html)))                       \
  X(void, loadHtmlWithBaseUrl, (const AnsiText& html, const AnsiText& baseUrl), ,                        \
    wkeLoadHtmlWithBaseUrl(view_, utf8Text(html), utf8Text(baseUrl)))                                    \
  X(void, loadHtmlWithBaseUrlUtf8, (const AnsiText& html, const AnsiText& baseUrl), ,                    \
    wkeLoadHtmlWithBaseUrl(view_, html.c_str(), baseUrl.c_str()))

// postURLW ... performCookieCommand, visitAllCookie, serializeToMHTML and
// serializeToMHTMLUtf8, after loadFileW and loadFile.
#define LK_VIEW_OPERATIONS_AFTER_LOAD_FILE(X, H)                                                                       \
  /* the data's length in bytes follows its address; empty data passes null and 0 */                                   \
  X(void, postURLW, (const ByteArray& url, const ByteArray& data), ,                                                   \
    wkePostURLW(view_, wideCharsOrNull(url), byteData(data), byteCount(data)))                                         \
  X(void, postURL, (const AnsiText& url, const ByteArray& data), ,                                                     \
    wkePostURLW(view_, wideText(url), byteData(data), byteCount(data)))                                                \
  X(AnsiText, getURLUtf8, (), textResult, wkeGetURL(view_))                                                            \
  X(AnsiText, getURL, (), utf8ToAnsi, wkeGetURL(view_))                                                                \
  X(bool, isLoading, (), , wkeIsLoading(view_))                                                                        \
  X(bool, isLoadingSucceeded, (), , wkeIsLoadingSucceeded(view_))                                                      \
  X(bool, isLoadingFailed, (), , wkeIsLoadingFailed(view_))                                                            \
  X(bool, isLoadingCompleted, (), , wkeIsLoadingCompleted(view_))                                                      \
  X(bool, isDocumentReady, (), , wkeIsDocumentReady(view_))                                                            \
  X(void, stopLoading, (), , wkeStopLoading(view_))                                                                    \
  X(void, reload, (), , wkeReload(view_))                                                                              \
  X(AnsiText, getTitle, (), toAnsi, wkeGetTitleW(view_))                                                               \
  X(ByteArray, getTitleW, (), wideResult, wkeGetTitleW(view_))                                                         \
  X(int, getWidth, (), , wkeGetWidth(view_))                                                                           \
  X(int, getHeight, (), , wkeGetHeight(view_))                                                                         \
  X(int, getContentWidth, (), , wkeGetContentWidth(view_))                                                             \
  X(int, getContentHeight, (), , wkeGetContentHeight(view_))                                                           \
  X(bool, canGoBack, (), , wkeCanGoBack(view_))                                                                        \
  X(bool, goBack, (), , wkeGoBack(view_))                                                                              \
  X(bool, canGoForward, (), , wkeCanGoForward(view_))                                                                  \
  X(bool, goForward, (), , wkeGoForward(view_))                                                                        \
  X(void, editorSelectAll, (), , wkeEditorSelectAll(view_))                                                            \
  X(void, editorUnSelect, (), , wkeEditorUnSelect(view_))                                                              \
  X(void, editorCopy, (), , wkeEditorCopy(view_))                                                                      \
  X(void, editorCut, (), , wkeEditorCut(view_))                                                                        \
  X(void, editorPaste, (), , wkeEditorPaste(view_))                                                                    \
  X(void, editorDelete, (), , wkeEditorDelete(view_))                                                                  \
  X(void, editorUndo, (), , wkeEditorUndo(view_))                                                                      \
  X(void, editorRedo, (), , wkeEditorRedo(view_))                                                                      \
  X(HDC, getViewDC, (), , wkeGetViewDC(view_))                                                                         \
  X(AnsiText, getCookie, (), utf8ToAnsi, wkeGetCookie(view_))                                                          \
  X(ByteArray, getCookieW, (), wideResult, wkeGetCookieW(view_))                                                       \
  X(void, setCookie, (const AnsiText& url, const AnsiText& cookie), ,                                                  \
    wkeSetCookie(view_, url.c_str(), cookie.c_str()))                                                                  \
  X(void, setCookieEnabled, (bool enable), , wkeSetCookieEnabled(view_, engineBool(enable)))                           \
  X(bool, isCookieEnabled, (), , wkeIsCookieEnabled(view_))                                                            \
  X(void, setCookieJarPathW, (const ByteArray& path), , wkeSetCookieJarPath(view_, wideCharsOrNull(path)))             \
  X(void, setCookieJarPath, (const AnsiText& path), , wkeSetCookieJarPath(view_, wideText(path)))                      \
  X(void, setCookieJarFullPathW, (const ByteArray& path), , wkeSetCookieJarFullPath(view_, wideCharsOrNull(path)))     \
  X(void, setCookieJarFullPath, (const AnsiText& path), , wkeSetCookieJarFullPath(view_, wideText(path)))              \
  X(void, setLocalStorageFullPathW, (const ByteArray& path), ,                                                         \
    wkeSetLocalStorageFullPath(view_, wideCharsOrNull(path)))                                                          \
  X(void, setLocalStorageFullPath, (const AnsiText& path), , wkeSetLocalStorageFullPath(view_, wideText(path)))        \
  X(void, setMediaVolume, (float volume), , wkeSetMediaVolume(view_, volume))                                          \
  X(float, getMediaVolume, (), , wkeGetMediaVolume(view_))                                                             \
  X(void, setFocus, (), , wkeSetFocus(view_))                                                                          \
  X(void, killFocus, (), , wkeKillFocus(view_))                                                                        \
  X(int64_t, runJSW, (const ByteArray& script), , wkeRunJSW(view_, wideCharsOrNull(script)))                           \
  X(int64_t, runJS, (const AnsiText& script), , wkeRunJSW(view_, wideText(script)))                                    \
  X(int64_t, runJSUtf8, (const AnsiText& script), , wkeRunJS(view_, script.c_str()))                                   \
  X(int64_t, runJsByFrameUtf8, (intptr_t frame, const AnsiText& script, bool flag LK_OPTIONAL(false)), ,               \
    wkeRunJsByFrame(view_, frame, script.c_str(), engineBool(flag)))                                                   \
  X(int64_t, runJsByFrame, (intptr_t frame, const AnsiText& script, bool flag LK_OPTIONAL(false)), ,                   \
    wkeRunJsByFrame(view_, frame, utf8Text(script), engineBool(flag)))                                                 \
  X(void, webFrameGetMainWorldScriptContext, (intptr_t frame, intptr_t context), ,                                     \
    wkeWebFrameGetMainWorldScriptContext(view_, frame, context))                                                       \
  X(intptr_t, globalExec, (), , wkeGlobalExec(view_))                                                                  \
  X(void, setZoomFactor, (float factor), , wkeSetZoomFactor(view_, factor))                                            \
  X(float, getZoomFactor, (), , wkeGetZoomFactor(view_))                                                               \
  X(void, setEditable, (bool editable), , wkeSetEditable(view_, engineBool(editable)))                                 \
  X(int, getCursorInfoType, (), , wkeGetCursorInfoType(view_))                                                         \
  X(void, setUserKeyValue, (const AnsiText& key, intptr_t value), , wkeSetUserKeyValue(view_, key.c_str(), value))     \
  X(intptr_t, getUserKeyValue, (const AnsiText& key), , wkeGetUserKeyValue(view_, key.c_str()))                        \
  /* the files become engine strings the engine keeps; the points are (x1, y1) and (x2, y2) */                         \
  H(void, setDragFiles, (int x1, int y1, int x2, int y2, const std::vector<AnsiText>& files))                          \
  X(intptr_t, webFrameGetMainFrame, (), , wkeWebFrameGetMainFrame(view_))                                              \
  X(void, setCspCheckEnable, (bool enable), , wkeSetCspCheckEnable(view_, engineBool(enable)))                         \
  X(void, setViewNetInterface, (const AnsiText& netInterface), , wkeSetViewNetInterface(view_, netInterface.c_str()))  \
  X(bool, isMainFrame, (intptr_t frame), , wkeIsMainFrame(view_, frame))                                               \
  X(bool, isWebRemoteFrame, (intptr_t frame), , wkeIsWebRemoteFrame(view_, frame))                                     \
  /* the whole page as a BMP file; empty without a view or when it cannot be held */                                   \
  H(ByteArray, capturePage, ())                                                                                        \
  X(void, gc, (int value), , wkeGC(view_, value))                                                                      \
  X(void, setDeviceParameter,                                                                                          \
    (const AnsiText& name, const AnsiText& value LK_OPTIONAL({}), int intValue LK_OPTIONAL(0),                         \
     float floatValue LK_OPTIONAL(0.0f)),                                                                              \
    , wkeSetDeviceParameter(view_, name.c_str(), value.c_str(), intValue, floatValue))                                 \
  X(void, addPluginDirectory, (const AnsiText& path), , wkeAddPluginDirectory(view_, wideText(path)))                  \
  X(void, addPluginDirectoryW, (const ByteArray& path), , wkeAddPluginDirectory(view_, wideCharsOrNull(path)))         \
  X(intptr_t, getGlobalExecByFrame, (intptr_t frame), , wkeGetGlobalExecByFrame(view_, frame))                         \
  X(void, insertCSSByFrame, (intptr_t frame, const AnsiText& css), , wkeInsertCSSByFrame(view_, frame, utf8Text(css))) \
  X(void, setResourceGc, (int value), , wkeSetResourceGc(view_, value))                                                \
  X(AnsiText, getFrameUrl, (intptr_t frame), textResult, wkeGetFrameUrl(view_, frame))                                 \
  X(bool, isProcessingUserGesture, (), , wkeIsProcessingUserGesture(view_))                                            \
  X(void, performCookieCommand, (int command), , wkePerformCookieCommand(view_, command))                              \
  /* the engine walks its cookies and calls `visitor` (8 words) through an adapter the view keeps */                   \
  H(void, visitAllCookie, (EngineRoutine visitor, intptr_t parameter LK_OPTIONAL(0)))                                  \
  X(AnsiText, serializeToMHTML, (), utf8ToAnsi, wkeUtilSerializeToMHTML(view_))                                        \
  X(AnsiText, serializeToMHTMLUtf8, (), textResult, wkeUtilSerializeToMHTML(view_))

// Declares one row inside BrowserView.
#define LK_DECLARE_VIEW_OPERATION(result, operation, parameters, ...) virtual result operation parameters;
