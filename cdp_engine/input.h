// Input: the host's Win32 input messages as DevTools input events. Every
// event is sent without waiting and answered "handled" at once; the browser
// processes a session's events in the order they were sent.
#pragma once

#include "cdp_engine/view.h"

namespace cdp {

bool fireMouse(View& view, unsigned message, int x, int y, unsigned flags);
bool fireWheel(View& view, int x, int y, int delta, unsigned flags);
bool fireContextMenu(View& view, int x, int y, unsigned flags);
bool fireKey(View& view, bool down, unsigned virtualKey, unsigned flags);
bool fireChar(View& view, unsigned code, unsigned flags);
// WM_SETCURSOR: the cursor the page asked for.
bool setCursorFromPage(View& view);

}  // namespace cdp
