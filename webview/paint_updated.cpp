#include "webview/paint_updated.h"

#include <windows.h>

#include "webview/layered_paint.h"

intptr_t ENGINE_CALLBACK onPaintUpdated(intptr_t view, intptr_t window, intptr_t dc, intptr_t x, intptr_t y,
                                        intptr_t width, intptr_t height) {
  const HWND host = reinterpret_cast<HWND>(window);
  // Asked on every report: a host that gains or loses the style switches
  // paths at the next one.
  if ((GetWindowLongW(host, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
    pushLayeredSurface(host, reinterpret_cast<HDC>(dc));
    return 0;
  }
  // Erase requested: WM_ERASEBKGND is answered without drawing, and the
  // WM_PAINT that follows copies exactly this area from the view.
  const int left = static_cast<int>(x);
  const int top = static_cast<int>(y);
  const RECT changed = {left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
  InvalidateRect(host, &changed, TRUE);
  return 0;
}
