// The browser's events for the views: taken on the reader thread, handled
// on the GUI thread (files served through the program's hooks, bindings of
// the page script, navigation and loading, dialogs, renderer crashes).
#pragma once

#include "cdp_engine/json.h"

namespace cdp {

// Called by the connection's reader thread for every event.
void handleEvent(Json& message);

}  // namespace cdp
