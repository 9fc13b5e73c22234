// What happens when the main window has been created, and when it closes.
#pragma once

#include <cstdint>

#include "webview/engine_api.h"

// The start-up sequence; each step runs whatever the outcome of the one before.
void onMainWindowCreated();
// Destroys the view and stops the web-view engine before the window is gone.
void onMainWindowClosing();
// The engine's title-changed event: the page title becomes the window caption.
intptr_t ENGINE_CALLBACK onTitleChanged(intptr_t view, intptr_t parameter, intptr_t title);
