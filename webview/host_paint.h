// Painting and sizing rows of the host window's procedure.
//
// The view paints into its own device context; the host never draws. The
// engine reports changed areas (onPaintUpdated), the host invalidates them,
// and WM_PAINT copies the invalid part of the view's surface to the screen.
#pragma once

#include <windows.h>

#include "webview/engine_api.h"

// The part of the client area a WM_PAINT copies: the paint rectangle cut to
// the client rectangle, or the whole client rectangle when the paint
// rectangle is empty. An empty result copies nothing.
RECT paintTarget(const RECT& paint, const RECT& client);

// WM_PAINT: brings the view's surface up to date and copies the invalid part
// of it into the window with one BitBlt.
void paintHostWindow(EngineView view, HWND window);

// WM_SIZE: the view takes the new client size (lParam) and repaints.
void resizeView(EngineView view, LPARAM lParam);
