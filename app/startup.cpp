#include "app/startup.h"

#include "app/globals.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "resources/pack_store.h"
#include "resources/program_pack.h"
#include "resources/callback_thunk.h"
#include "webview/browser_view.h"

// Steps marked "pending" are attached by the work that builds their subsystem;
// the order of the steps is fixed here.
namespace {
void pending(const char*) {}
}

void onMainWindowCreated() {
  ensureDownloadEngine();
  startEngine(false);
  thePackStore->loadPack(programPack());
  theBrowserView->createOnWindow(MainWindow::current()->handle(), false);
  pending("5. setNavigationToNewWindowEnable(false), setTouchEnabled(true), setDeviceParameter(\"navigator.platform\", \"Linux\")");
  theBrowserView->setOnTitleChange(engineRoutine(&onTitleChanged), 0);
  registerFileSystemHooks(fsOpen, fsClose, fsSize, fsRead, fsSeek);
  theBrowserView->loadFile("file:\\\\index.html");
}

void onMainWindowClosing() {
  theBrowserView->destroy();
  stopEngine();
}

intptr_t ENGINE_CALLBACK onTitleChanged(intptr_t view, intptr_t parameter, intptr_t title) {
  // The engine owns the text; it is converted at once. A null text gives
  // an empty caption.
  AnsiText caption = toAnsi(wkeGetStringW(title));
  if (MainWindow* window = MainWindow::current()) window->setCaption(caption);
  return 0;
}
