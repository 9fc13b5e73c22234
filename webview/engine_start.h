// Start and stop of the web-view engine, and the Tab-key message hook.
//
// The hook is a WH_GETMESSAGE thread hook on the GUI thread that started the
// engine: a Tab key-down taken from the queue is dispatched right away, ahead
// of the message loop's own pre-processing (which would otherwise use Tab to
// move between controls), so the page sees it. While the hook is installed, a
// message filter of the forms runtime (tabKeyDispatchedByHook) keeps the
// message loops from acting on such a key a second time.
#pragma once

#include <windows.h>

// Initialises the engine (wkeInitializeEx with a settings record when
// withSettings, else wkeInitialize) and installs the hook. Does nothing at all
// when the engine reports itself initialised already.
void startEngine(bool withSettings);

// Finalises the engine and removes the hook; does nothing when the engine is
// not initialised (the hook, if any, then stays).
void stopEngine();

// The hook procedure, and its handle (null when not installed).
LRESULT CALLBACK tabKeyHook(int code, WPARAM wParam, LPARAM lParam);
HHOOK tabKeyHookHandle();

// The message filter: true for a Tab key-down the hook has dispatched and
// that must not be dispatched or taken as a dialog key again.
bool tabKeyDispatchedByHook(const MSG& message, bool dialog);
