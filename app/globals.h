// The three process-wide objects. Made by programMain before any window
// exists, in this order, and released by releaseGlobals after the last window
// is gone, in the same order.
#pragma once

class BrowserView;
class PackStore;
struct FsHookTable;

extern BrowserView* theBrowserView;
extern PackStore* thePackStore;
extern FsHookTable* theFsHookTable;
