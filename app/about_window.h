// The About window: product name, version and disclaimer, shown in dialog mode.
#pragma once

// Opens the About window in dialog mode: the program's other windows are
// disabled meanwhile, and the call returns when it has been closed.
void showAboutWindow();
