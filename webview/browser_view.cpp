#include "webview/browser_view.h"

#include "resources/callback_thunk.h"
#include "webview/paint_updated.h"
#include "webview/view_keys.h"

namespace {

constexpr int kPaintUpdateWords = 7;

template <typename T>
T keyValue(EngineView view, const char* key) {
  return reinterpret_cast<T>(wkeGetUserKeyValue(view, key));
}

void setKeyValue(EngineView view, const char* key, const void* value) {
  wkeSetUserKeyValue(view, key, reinterpret_cast<intptr_t>(value));
}

}  // namespace

void BrowserView::release() {}

BrowserView* BrowserView::copy() const { return new BrowserView(*this); }

void BrowserView::setViewHandle(EngineView view) { view_ = view; }

EngineView BrowserView::getViewHandle() const { return view_; }

HWND BrowserView::getHostWindow() const { return wkeGetHostHWND(view_); }

bool BrowserView::createOnWindow(HWND window, bool transparent) {
  startEngine(false);
  if (view_ != 0) return false;

  if (window == nullptr) {  // a view without a host window
    view_ = wkeCreateWebView();
    return true;
  }
  if (!IsWindow(window)) return false;
  view_ = wkeCreateWebView();
  if (view_ == 0) return false;

  setKeyValue(view_, view_keys::kHostWindow, window);
  wkeSetHandle(view_, window);

  EngineRoutine paintAdapter =
      replaceAdapter(view_keys::kPaintUpdate, engineRoutine(&onPaintUpdated), kPaintUpdateWords);
  wkeOnPaintUpdated(view_, paintAdapter, reinterpret_cast<intptr_t>(window));

  if (transparent) {
    wkeSetTransparent(view_, 1);
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  } else {
    wkeSetTransparent(view_, 0);
  }

  // A window that already runs hostWindowProc keeps the record that
  // subclassed it first; subclassing it again would make the window call
  // itself for ever.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) != hostWindowProc) {
    LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostWindowProc));
    wkeSetUserKeyValue(view_, view_keys::kPreviousProcedure, static_cast<intptr_t>(previous));
    SetPropW(window, kViewProperty, this);
  }

  RECT client = {};
  GetClientRect(window, &client);
  wkeResize(view_, client.right - client.left, client.bottom - client.top);
  return true;
}

void BrowserView::destroy() {
  if (view_ == 0) return;

  if (void* maxRect = keyValue<void*>(view_, view_keys::kMaxRect)) HeapFree(GetProcessHeap(), 0, maxRect);

  HWND host = keyValue<HWND>(view_, view_keys::kHostWindow);
  intptr_t previous = wkeGetUserKeyValue(view_, view_keys::kPreviousProcedure);
  // Only the view that subclassed the window gives it back its procedure
  // and property: a view that found the window subclassed already has no
  // previous procedure, and writing that null back would leave the window
  // without any procedure.
  if (IsWindow(host) && previous != 0) {
    SetWindowLongPtrW(host, GWLP_WNDPROC, static_cast<LONG_PTR>(previous));
    RemovePropW(host, kViewProperty);
  }

  unregisterAllCallbacks();
  wkeSetHandle(view_, nullptr);
  wkeDestroyWebView(view_);
  view_ = 0;
}

EngineRoutine BrowserView::replaceAdapter(const char* key, EngineRoutine handler, int wordCount) {
  releaseCallbackThunk(keyValue<void*>(view_, key));
  EngineRoutine adapter = CallbackThunk(handler, wordCount);
  setKeyValue(view_, key, adapter);
  return adapter;
}
