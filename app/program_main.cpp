/*
 * Creates the browser view, pack store and hook table as process-wide objects, points the
 * file-system hooks at the store and table, then loads the main window and blocks in the message
 * loop. releaseGlobals, run by the forms runtime after the loop, releases and deletes each object
 * and leaves its pointer null.
 */
#include "app/program_main.h"

#include "app/globals.h"
#include "app/main_window.h"
#include "forms/runtime.h"
#include "resources/pack_store.h"
#include "webview/browser_view.h"
#include "webview/fs_hooks.h"

BrowserView* theBrowserView = nullptr;
PackStore* thePackStore = nullptr;
FsHookTable* theFsHookTable = nullptr;

int32_t programMain() {
  theBrowserView = new BrowserView();
  thePackStore = new PackStore();
  theFsHookTable = new FsHookTable();
  connectFileSystemHooks(thePackStore, theFsHookTable);
  forms::registerExitRoutine(releaseGlobals);

  MainWindow mainWindow;
  mainWindow.load();
  forms::runMessageLoop();
  return 0;
}

void releaseGlobals() {
  // The hooks are disconnected first, so no hook call can reach the store after it is deleted.
  connectFileSystemHooks(nullptr, nullptr);
  if (theBrowserView) {
    theBrowserView->release();
    delete theBrowserView;
    theBrowserView = nullptr;
  }
  if (thePackStore) {
    thePackStore->release();
    delete thePackStore;
    thePackStore = nullptr;
  }
  // The hook adapters it points to stay: the engine may hold them until the process ends.
  delete theFsHookTable;
  theFsHookTable = nullptr;
}
