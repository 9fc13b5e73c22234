// Input rows of the host window's procedure: keys, mouse, context menu,
// wheel, input-method placement and cursor, each handed to the engine.
//
// The fire functions answer whether the engine handled the message: a
// handled message is consumed (windowProc answers 0), any other goes on to
// the window's previous procedure unchanged, as if the view were not there.
#pragma once

#include <windows.h>

#include "webview/engine_api.h"

// The flag words the engine takes, built from the message's own bits.
unsigned keyFlags(LPARAM lParam);      // KF_REPEAT and KF_EXTENDED of the key flags
unsigned mouseFlags(WPARAM keyState);  // MK_CONTROL, MK_SHIFT and the three buttons
// WM_CONTEXTMENU carries no key state (its wParam is the clicked window), so
// its flag word is the buttons and modifiers held down right now, read with
// GetKeyState, in the bits of mouseFlags.
unsigned currentMouseFlags();

// WM_KEYDOWN, WM_KEYUP, WM_CHAR.
bool fireKeyEvent(EngineView view, UINT message, WPARAM wParam, LPARAM lParam);
// WM_MOUSEMOVE ... WM_MBUTTONDBLCLK: a press takes the focus (if the host lacks
// it) and then the capture, a release gives the capture back.
bool fireMouseEvent(EngineView view, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CONTEXTMENU: a point from the keyboard, (-1, -1), reaches the engine as is.
bool fireContextMenuEvent(EngineView view, HWND window, LPARAM lParam);
// WM_MOUSEWHEEL: the screen point in client coordinates, the signed distance.
bool fireMouseWheelEvent(EngineView view, HWND window, WPARAM wParam, LPARAM lParam);
// WM_IME_STARTCOMPOSITION: puts the candidate and composition windows below
// the engine's caret, keeping the caret itself clear.
void placeInputMethodWindows(EngineView view, HWND window);
// WM_SETCURSOR: the engine sets the cursor of the element under the mouse.
bool fireSetCursor(EngineView view, HWND window);
