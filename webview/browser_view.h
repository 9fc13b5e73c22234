// BrowserView: one view of the web-view engine bound to one native window.
//
// The record is two words: the table of operations (the virtual functions
// below, in their fixed order) and the engine's view handle (0 for none).
// Everything else a view owns lives outside the record: the per-view engine
// user keys of webview/view_keys.h and the event keys of
// webview/event_callbacks.cpp (each holding an adapter the view owns), and
// the host window's "wkeEThis" property, through which hostWindowProc finds
// the record.
//
//   construction ──createOnWindow(0)──────► windowless view ──destroy──► no view
//        │                                                              ▲
//        └──createOnWindow(live window)──► attached view ──destroy──────┘
//                                          (subclassed, paint handler)
//
// Run on the GUI thread only; the engine calls every adapter on that thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "webview/engine_api.h"
#include "webview/engine_start.h"
#include "base/text_convert.h"
#include "webview/view_operations.h"

class BrowserView final {
 public:
  BrowserView() = default;
  BrowserView& operator=(const BrowserView&) = delete;

  // ---- the object, its window and its view ----
  virtual void release();             // run before the record is freed; does nothing
  virtual BrowserView* copy() const;  // same two words; the copy owns nothing
  virtual LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // WM_GETMINMAXINFO: puts the rectangle of setMaxRect into the MINMAXINFO
  // at lParam as maximised position and size; 0 when it did, 1 when there
  // is no rectangle (the message then goes on to the previous procedure).
  virtual LRESULT minMaxInfo(HWND window, LPARAM lParam);
  // WM_NCHITTEST of a resizable host: the 5-pixel frame and the 10 x 10
  // bottom-right square resize the window, everything else is HTCLIENT.
  virtual LRESULT hitTest(HWND window, LPARAM lParam);
  virtual void unregisterAllCallbacks();
  virtual bool createOnWindow(HWND window, bool transparent);
  virtual void setViewHandle(EngineView view);
  virtual void destroy();
  virtual HWND getHostWindow() const;
  // The rectangle (x, y, x + width, y + height) a maximised host takes; kept
  // in one heap block until destroy, overwritten by later calls.
  virtual void setMaxRect(int x, int y, int width, int height);
  // Whether WM_NCHITTEST answers with hitTest's border frame.
  virtual void setResizable(bool on);
  virtual EngineView getViewHandle() const;

  // ---- view operations ----
  // The rows of webview/view_operations.h, in their fixed order.
  LK_VIEW_OPERATIONS_BEFORE_LOAD_FILE(LK_DECLARE_VIEW_OPERATION, LK_DECLARE_VIEW_OPERATION)
  virtual void loadFileW(const ByteArray& path);  // UTF-16 with its zero unit
  virtual void loadFile(const AnsiText& path);
  LK_VIEW_OPERATIONS_AFTER_LOAD_FILE(LK_DECLARE_VIEW_OPERATION, LK_DECLARE_VIEW_OPERATION)

  // ---- event callbacks ----
  // Each registers `handler` (a routine of the event's word count, reached
  // through an adapter the view owns) for one engine event, replacing and
  // releasing a previous one. The engine calls it with the view handle,
  // `parameter` and the event's own words.
  virtual void setOnTitleChange(EngineRoutine handler, intptr_t parameter);
  virtual void setOnUrlChange(EngineRoutine handler, intptr_t parameter);
  virtual void setOnUrlChange2(EngineRoutine handler, intptr_t parameter);
  virtual void setOnAlertBox(EngineRoutine handler, intptr_t parameter);
  virtual void setOnConfirmBox(EngineRoutine handler, intptr_t parameter);
  virtual void setOnPromptBox(EngineRoutine handler, intptr_t parameter);
  virtual void setOnNavigation(EngineRoutine handler, intptr_t parameter);
  virtual void setOnCreateView(EngineRoutine handler, intptr_t parameter);
  virtual void setOnDocumentReady(EngineRoutine handler, intptr_t parameter);
  virtual void setOnDocumentReady2(EngineRoutine handler, intptr_t parameter);
  virtual void setOnLoadingFinish(EngineRoutine handler, intptr_t parameter);
  virtual void setOnDownload(EngineRoutine handler, intptr_t parameter);
  virtual void setOnConsole(EngineRoutine handler, intptr_t parameter);
  virtual void setOnLoadUrlBegin(EngineRoutine handler, intptr_t parameter);
  virtual void setOnLoadUrlEnd(EngineRoutine handler, intptr_t parameter);
  virtual void setOnDidCreateScriptContext(EngineRoutine handler, intptr_t parameter);
  virtual void setOnWillReleaseScriptContext(EngineRoutine handler, intptr_t parameter);
  virtual void setOnResponse(EngineRoutine handler, intptr_t parameter);
  virtual void setOnMouseOverUrlChanged(EngineRoutine handler, intptr_t parameter);
  virtual void setOnWillMediaLoad(EngineRoutine handler, intptr_t parameter);
  // Opens the engine's developer tools; `path` is UTF-16 with its zero unit
  // (an empty array passes a null path).
  virtual void showDevtools(EngineRoutine handler, const ByteArray& path, intptr_t parameter);
  virtual void showDevtoolsText(EngineRoutine handler, const AnsiText& path, intptr_t parameter);
  // Starts the engine's icon fetch; answers what wkeNetGetFavicon answers.
  virtual int getFavicon(EngineRoutine handler, intptr_t parameter);

  // ---- network requests ----
  // Starts the engine's URL request `request` with up to five progress
  // routines (0 for none): willRedirect (5 words), didReceiveResponse (4),
  // didReceiveData (5), didFail (4), didFinishLoading (5). Their adapters
  // stay with the view until the next request on it releases them, so start
  // a new request with routines only once the engine has finished calling
  // the previous one's. Answers what wkeNetStartUrlRequest answers.
  virtual int netStartUrlRequest(intptr_t request, intptr_t parameter = 0, EngineRoutine willRedirect = nullptr,
                                 EngineRoutine didReceiveResponse = nullptr, EngineRoutine didReceiveData = nullptr,
                                 EngineRoutine didFail = nullptr, EngineRoutine didFinishLoading = nullptr);

 private:
  BrowserView(const BrowserView&) = default;  // only copy() copies a record

  // Releases the adapter under `key`, makes one for `handler` and stores it
  // there; the new adapter (null if none could be made).
  EngineRoutine replaceAdapter(const char* key, EngineRoutine handler, int wordCount);
  void setEventCallback(const char* key, EngineRoutine handler, intptr_t parameter);

  EngineView view_ = 0;
};

// The window procedure of a host window: hands every message to the
// BrowserView named by the window's "wkeEThis" property.
LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A program routine as the engine takes it (for the setters above).
template <typename Result, typename... Words>
EngineRoutine engineRoutine(Result(ENGINE_CALLBACK* routine)(Words...)) {
  static_assert(((sizeof(Words) == sizeof(intptr_t)) && ...), "engine callbacks take whole words");
  return reinterpret_cast<EngineRoutine>(routine);
}
