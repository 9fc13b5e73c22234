// Message filters: a subsystem's say over the program's message loops.
//
// Each message the loops take from the queue for one of the program's windows
// goes to the filters first, in the order they were added, with `dialog`
// telling whether that window is in dialog mode. A filter that answers true
// has acted on the message: it is neither translated nor dispatched, nor
// taken as a dialog key.
#pragma once

#include <windows.h>

namespace forms {

using MessageFilter = bool (*)(const MSG& message, bool dialog);

// Adding a filter twice, or removing one never added, does nothing.
void addMessageFilter(MessageFilter filter);
void removeMessageFilter(MessageFilter filter);

// True when a filter has acted on the message (for the message loops).
bool filterMessage(const MSG& message, bool dialog);

}  // namespace forms
