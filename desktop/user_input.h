// Whether the user did something in the main window since the page last
// used an action that reaches the desktop: a page's script alone cannot
// open files or folders, a click or a key of the user must come first.
#pragma once

#include <windows.h>

namespace desktop {

// Watches the GUI thread's queue for clicks and keys of `window`.
void watchUserInput(HWND window);
void stopWatchingUserInput();
// True once after each click or key; the next call is false until another.
bool takeUserInput();
// A click or key, as if the queue had seen one (for the menu's own actions).
void noteUserInput();

}  // namespace desktop
