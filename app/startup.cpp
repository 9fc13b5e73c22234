#include "app/startup.h"

#include "app/globals.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "bridge/bridge.h"
#include "bridge/host_values.h"
#include "desktop/desktop.h"
#include "desktop/single_instance.h"
#include "resources/pack_store.h"
#include "resources/program_pack.h"
#include "resources/callback_thunk.h"
#include "webview/browser_view.h"

// Each step runs whatever the outcome of the one before, in this fixed order.

void onMainWindowCreated() {
  ensureDownloadEngine();
  startEngine(false);
  thePackStore->loadPack(programPack());
  theBrowserView->createOnWindow(MainWindow::current()->handle(), false);
  // A link that asks for a new window opens in the page itself; scripts of
  // the page see "Linux" as the platform.
  theBrowserView->setNavigationToNewWindowEnable(false);
  theBrowserView->setTouchEnabled(true);
  theBrowserView->setDeviceParameter("navigator.platform", "Linux");
  theBrowserView->setOnTitleChange(engineRoutine(&onTitleChanged), 0);
  // The page talks to the program through the bridge; its key and the other
  // host values go into the store's copy of the page before it is read.
  bridge::installBridge(*theBrowserView);
  desktop::installDesktop(MainWindow::current()->handle(), *theBrowserView, desktop::startArguments());
  bridge::fillHostValues(*thePackStore);
  registerFileSystemHooks(fsOpen, fsClose, fsSize, fsRead, fsSeek);
  theBrowserView->loadFile("file:\\\\index.html");
}

void onMainWindowClosing() {
  desktop::uninstallDesktop();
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
