// The host window's procedure and the view's dispatch of its messages.
// Every message the view does not consume goes on to the procedure the
// window had before it was subclassed.
#include "webview/browser_view.h"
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

    switch (message) {
    case WM_DESTROY: {
        // The window's own procedure sees its end first; then the view goes
        // with it, unless it was destroyed before (which restored the
        // previous procedure, so this is not reached then).
        LRESULT result = passOn();
        destroy();
        return result;
    }
    default:
        return passOn();
    }
}
