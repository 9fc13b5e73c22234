// What happens when the main window has been created, and when it closes.
#pragma once

#include <cstdint>

#include "forms/form.h"
#include "webview/engine_types.h"

// The start-up sequence on the just-created main window; each step runs
// whatever the outcome of the one before. The window's caption follows the
// page title from then until onMainWindowClosing.
void onMainWindowCreated(forms::Form& window);
// Destroys the view and stops the web-view engine before the window is gone.
void onMainWindowClosing();
// The engine's title-changed event: the page title becomes the window caption.
intptr_t ENGINE_CALLBACK onTitleChanged(intptr_t view, intptr_t parameter, intptr_t title);
