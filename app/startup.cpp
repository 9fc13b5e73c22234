#include "app/startup.h"

#include "app/globals.h"
#include "app/main_window.h"

// Steps marked "pending" are attached by the work that builds their subsystem;
// the order of the steps is fixed here.
namespace {
void pending(const char*) {}
}

void onMainWindowCreated() {
  pending("1. ensureDownloadEngine()");
  pending("2. theBrowserView->startEngine(false)");
  pending("3. thePackStore->loadPack(programPack())");
  pending("4. theBrowserView->createOnWindow(main window, false)");
  pending("5. setNavigationToNewWindowEnable(false), setTouchEnabled(true), setDeviceParameter(\"navigator.platform\", \"Linux\")");
  pending("6. theBrowserView->setOnTitleChange(onTitleChanged, 0)");
  pending("7. registerFileSystemHooks(fsOpen, fsClose, fsSize, fsRead, fsSeek)");
  pending("8. theBrowserView->loadFile(\"file:\\\\index.html\")");
}

void onMainWindowClosing() {
  pending("1. theBrowserView->destroy()");
  pending("2. theBrowserView->stopEngine()");
}

intptr_t ENGINE_CALLBACK onTitleChanged(intptr_t view, intptr_t parameter, intptr_t title) {
  pending("wkeGetStringW(title) -> toAnsi -> MainWindow caption");
  return 0;
}
