// The engine's report of a changed area of the view's surface.
#pragma once

#include <cstdint>

#include "webview/engine_api.h"

// Registered by createOnWindow through an adapter of 7 words, with the host
// window as its parameter: (view, window, dc, x, y, width, height). The
// changed area is invalidated (background erase requested), so WM_PAINT
// copies it from the view's surface; a layered host (WS_EX_LAYERED) instead
// gets the whole surface at once (webview/layered_paint.h).
intptr_t ENGINE_CALLBACK onPaintUpdated(intptr_t view, intptr_t window, intptr_t dc, intptr_t x, intptr_t y,
                                        intptr_t width, intptr_t height);
