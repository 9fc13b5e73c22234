#include "app/startup.h"

#include "app/engine_keeper.h"
#include "app/engine_page.h"
#include "app/globals.h"
#include "bridge/bridge.h"
#include "bridge/host_values.h"
#include "desktop/desktop.h"
#include "desktop/single_instance.h"
#include "forms/runtime.h"
#include "resources/callback_thunk.h"
#include "resources/pack_store.h"
#include "resources/program_pack.h"
#include "webview/browser_view.h"
#include "webview/fs_hooks.h"

namespace {

// The window whose caption shows the page title. The title handler is
// registered with parameter 0, so it cannot be handed the window; it lives
// here from start-up until closing.
forms::Form* titledWindow = nullptr;

}  // namespace

// Each step runs whatever the outcome of the one before, in this fixed order.

void onMainWindowCreated(forms::Form& window) {
  titledWindow = &window;
  // The engine's conf gets its secret before the engine starts: the engine
  // reads it only then. The keeper then watches the engine while we run.
  const EngineConf& engineConf = startDownloadEngineKeeper(forms::runDirectory());
  startEngine(false);
  thePackStore->loadPack(programPack());
  theBrowserView->createOnWindow(window.handle(), false);
  // A link that asks for a new window opens in the page itself; scripts of
  // the page see "Linux" as the platform.
  theBrowserView->setNavigationToNewWindowEnable(false);
  theBrowserView->setTouchEnabled(true);
  theBrowserView->setDeviceParameter("navigator.platform", "Linux");
  theBrowserView->setOnTitleChange(engineRoutine(&onTitleChanged), 0);
  // The page talks to the program through the bridge; its key and the other
  // host values go into the store's copy of the page before it is read.
  bridge::installBridge(*theBrowserView);
  offerEngineToPage(engineConf);
  desktop::installDesktop(window.handle(), *theBrowserView, desktop::startArguments());
  bridge::fillHostValues(*thePackStore);
  registerFileSystemHooks(fsOpen, fsClose, fsSize, fsRead, fsSeek);
  theBrowserView->loadFile("file:\\\\index.html");
}

void onMainWindowClosing() {
  // The engine runs on after us; what it holds now must be on disk in case
  // it is stopped later without a chance to save.
  saveEngineSession();
  stopDownloadEngineKeeper();
  desktop::uninstallDesktop();
  theBrowserView->destroy();
  stopEngine();
  titledWindow = nullptr;
}

intptr_t ENGINE_CALLBACK onTitleChanged(intptr_t view, intptr_t parameter, intptr_t title) {
  // The engine owns the text; it is converted at once. A null text gives
  // an empty caption.
  AnsiText caption = toAnsi(wkeGetStringW(title));
  if (titledWindow != nullptr) titledWindow->setCaption(caption);
  return 0;
}
