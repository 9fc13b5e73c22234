// The main window's desktop messages: an argument handed over by a later
// start (WM_COPYDATA), files dropped from Explorer (WM_DROPFILES), the
// window's activation (clipboard links) and the notification-area icon.
#include <windows.h>
#include <shellapi.h>

#include <deque>
#include <vector>

#include "bridge/bridge.h"
#include "desktop/ask_user.h"
#include "desktop/clipboard_offer.h"
#include "desktop/desktop.h"
#include "desktop/file_actions.h"
#include "desktop/launch_request.h"
#include "desktop/single_instance.h"
#include "desktop/tray_icon.h"
#include "desktop/user_input.h"
#include "webview/browser_view.h"

namespace desktop {
namespace {

// Handled after WM_COPYDATA has returned: the later start waits in
// SendMessage meanwhile, and a message box here would hold it.
constexpr UINT kHandleArguments = WM_APP + 21;
constexpr size_t kMaxPendingArguments = 16;
constexpr UINT kMaxDroppedFiles = 1000;

HWND mainWindow = nullptr;
BrowserView* theView = nullptr;
std::deque<std::wstring> pendingArguments;

void handleArgument(const std::wstring& argument) {
  if (argument.empty()) return;  // a start without argument only brings the window up
  NewDownload request = newDownloadFor(argument, startFolder());
  if (request.ok)
    bridge::sendToPage("newDownload", request.data);
  else
    askUser(request.problem, MB_OK | MB_ICONWARNING);
}

void handlePendingArguments() {
  while (!pendingArguments.empty()) {
    std::wstring argument = std::move(pendingArguments.front());
    pendingArguments.pop_front();
    handleArgument(argument);
  }
}

void queueArgument(const std::wstring& argument) {
  if (pendingArguments.size() >= kMaxPendingArguments) return;
  pendingArguments.push_back(argument);
  PostMessageW(mainWindow, kHandleArguments, 0, 0);
}

// Files dragged from Explorer go to the page as the view's drag-and-drop of
// files, at the point they were dropped.
void dropFiles(HDROP drop) {
  const UINT count = std::min<UINT>(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), kMaxDroppedFiles);
  std::vector<std::wstring> files;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring file(length + 1, L'\0');
    if (DragQueryFileW(drop, i, file.data(), length + 1) == length) {
      file.resize(length);
      files.push_back(file);
    }
  }
  POINT client = {};
  DragQueryPoint(drop, &client);
  POINT screen = client;
  ClientToScreen(mainWindow, &screen);
  DragFinish(drop);
  if (theView == nullptr || files.empty()) return;
  std::vector<EngineString> strings;
  for (const std::wstring& file : files)
    strings.push_back(wkeCreateStringW(file.c_str(), static_cast<intptr_t>(file.size() * sizeof(wchar_t))));
  wkeSetDragFiles(theView->getViewHandle(), &client, &screen, strings.data(), static_cast<int>(strings.size()));
}

}  // namespace

void bringToFront(HWND window) {
  if (window == nullptr) return;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  BringWindowToTop(window);
}

void installDesktop(HWND window, BrowserView& view, const std::vector<std::wstring>& arguments) {
  mainWindow = window;
  theView = &view;
  registerFileActions();
  registerTrayActions();
  markMainWindow(window);
  watchUserInput(window);
  DragAcceptFiles(window, TRUE);
  addTrayIcon(window);
  if (!arguments.empty()) queueArgument(arguments[0]);
}

void uninstallDesktop() {
  removeTrayIcon();
  stopWatchingUserInput();
  mainWindow = nullptr;
  theView = nullptr;
}

void openNewDownloadDialog() { bridge::sendToPage("newDownload", bridge::Json::object()); }

bool handleMainWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (window != mainWindow || mainWindow == nullptr) return false;
  switch (message) {
    case WM_COPYDATA: {
      std::wstring argument;
      if (!argumentFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam), argument)) return false;
      bringToFront(window);
      queueArgument(argument);
      result = TRUE;
      return true;
    }
    case kHandleArguments:
      handlePendingArguments();
      result = 0;
      return true;
    case WM_DROPFILES:
      dropFiles(reinterpret_cast<HDROP>(wParam));
      result = 0;
      return true;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) offerClipboardLink(window);
      return false;  // activation goes on as usual
    case kTrayMessage:
      if (LOWORD(lParam) == WM_LBUTTONUP || LOWORD(lParam) == NIN_SELECT || LOWORD(lParam) == WM_LBUTTONDBLCLK)
        bringToFront(window);
      result = 0;
      return true;
    default:
      if (message == taskbarCreatedMessage()) {
        restoreTrayIcon();
        result = 0;
        return true;
      }
      return false;
  }
}

}  // namespace desktop
