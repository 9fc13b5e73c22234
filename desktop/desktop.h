// The desktop side of the main window: its start-up part, the window
// messages it handles and the menu's actions.
//
//   programMain:          if (desktop::handOverToFirstInstance()) return 0;
//   main window created:  desktop::installDesktop(window, view, desktop::commandLineArguments())
//                         (after the bridge)
//   main window messages: desktop::handleMainWindowMessage(...)
//   main window closing:  desktop::uninstallDesktop()
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class BrowserView;

namespace desktop {

// `arguments`: this start's command line; its first one is handled once the
// message loop runs, as a later start's would be.
void installDesktop(HWND mainWindow, BrowserView& view, const std::vector<std::wstring>& arguments);
void uninstallDesktop();
// True when the message was the desktop's; `result` is then the answer.
bool handleMainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// "程序 > 新建下载": the page's new-download dialog.
void openNewDownloadDialog();
// Restores a minimised window and brings it to the front.
void bringToFront(HWND window);

}  // namespace desktop
