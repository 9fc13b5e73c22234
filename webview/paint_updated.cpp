#include "webview/paint_updated.h"

#include <windows.h>

intptr_t ENGINE_CALLBACK onPaintUpdated(intptr_t view, intptr_t window, intptr_t dc, intptr_t x,
                                        intptr_t y, intptr_t width, intptr_t height) {
    const int left = static_cast<int>(x);
    const int top = static_cast<int>(y);
    const RECT changed = {left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
    InvalidateRect(reinterpret_cast<HWND>(window), &changed, TRUE);
    return 0;
}
