// The host window's procedure and the view's dispatch of its messages.
// Every message the view does not consume goes on to the procedure the
// window had before it was subclassed.
//
//   message                        engine                          answer
//   WM_PAINT                       repaint, copy surface           0
//   WM_ERASEBKGND                  -                               1 (the view covers all)
//   WM_SIZE                        wkeResize, wkeRepaintIfNeeded   previous
//   WM_NCHITTEST                   -                               hitTest if resizable, else previous
//   WM_GETMINMAXINFO               -                               0 if a max rectangle is set, else previous
//   WM_DESTROY                     previous first, then destroy    previous's answer
//   WM_KEYDOWN, WM_KEYUP, WM_CHAR  key events                      0 if handled, else previous
//   WM_MOUSEMOVE..WM_MBUTTONDBLCLK mouse event                     0 if handled, else previous
//   WM_CONTEXTMENU                 context-menu event              0 if handled, else previous
//   WM_MOUSEWHEEL                  wheel event                     0 if handled, else previous
//   WM_SETFOCUS, WM_KILLFOCUS      wkeSetFocus, wkeKillFocus       0
//   WM_IME_STARTCOMPOSITION        place the input-method windows  previous
//   WM_SETCURSOR                   wkeFireWindowsMessage           0 if handled, else previous
//   anything else                  -                               previous
#include "webview/browser_view.h"
#include "webview/host_input.h"
#include "webview/host_paint.h"
#include "webview/view_keys.h"

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = static_cast<BrowserView*>(GetPropW(window, kViewProperty));
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return view->windowProc(window, message, wParam, lParam);
}

LRESULT BrowserView::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read afresh for every message: the procedure belongs to the view.
  auto previous = reinterpret_cast<WNDPROC>(wkeGetUserKeyValue(view_, view_keys::kPreviousProcedure));
  auto passOn = [&] {
    return previous != nullptr ? CallWindowProcW(previous, window, message, wParam, lParam)
                               : DefWindowProcW(window, message, wParam, lParam);
  };
  // An input message the engine handled ends here; any other goes on as if
  // the view were not there.
  auto consumedOr = [&](bool handled) { return handled ? LRESULT{0} : passOn(); };

  switch (message) {
    case WM_PAINT:
      paintHostWindow(view_, window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // erasing would flash: the view's pixels are the only drawing
    case WM_SIZE:
      resizeView(view_, lParam);
      return passOn();
    case WM_NCHITTEST:
      if (wkeGetUserKeyValue(view_, view_keys::kResizable) != 0) return hitTest(window, lParam);
      return passOn();
    case WM_GETMINMAXINFO:
      if (minMaxInfo(window, lParam) == 0) return 0;
      return passOn();
    case WM_DESTROY: {
      // The window's own procedure sees its end first; then the view goes
      // with it, unless it was destroyed before (which restored the
      // previous procedure, so this is not reached then).
      LRESULT result = passOn();
      destroy();
      return result;
    }

    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return consumedOr(fireKeyEvent(view_, message, wParam, lParam));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return consumedOr(fireMouseEvent(view_, window, message, wParam, lParam));
    case WM_CONTEXTMENU:
      return consumedOr(fireContextMenuEvent(view_, window, lParam));
    case WM_MOUSEWHEEL:
      return consumedOr(fireMouseWheelEvent(view_, window, wParam, lParam));
    case WM_SETFOCUS:
      wkeSetFocus(view_);
      return 0;
    case WM_KILLFOCUS:
      wkeKillFocus(view_);
      return 0;
    case WM_IME_STARTCOMPOSITION:
      placeInputMethodWindows(view_, window);
      return passOn();  // the input method still opens its windows
    case WM_SETCURSOR:
      return consumedOr(fireSetCursor(view_, window));

    default:
      return passOn();
  }
}
