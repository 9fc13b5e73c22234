// The bridge over the engine: the view's navigation event brings the page's
// messages, the view's runJS takes scripts back, and a message-only window
// moves the handling out of the engine's callback onto the GUI thread's
// message loop.
#include <windows.h>

#include "bridge/bridge.h"
#include "bridge/host_values.h"
#include "webview/browser_view.h"

namespace bridge {
namespace {

constexpr UINT kHandleMessages = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"LarkspanBridge";

BrowserView* theView = nullptr;
HWND messageWindow = nullptr;

std::string utf8(const wchar_t* text) {
  if (text == nullptr || *text == 0) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string result(size - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

LRESULT CALLBACK messageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kHandleMessages) {
    handlePendingMessages();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeMessageWindow() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = messageWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);  // fails harmlessly when registered already
  return CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
}

// The engine's navigation event (view, parameter, navigation type, URL):
// 1 lets the navigation go on, 0 cancels it.
intptr_t ENGINE_CALLBACK onNavigation(intptr_t view, intptr_t parameter, intptr_t type, intptr_t url) {
  const std::string target = utf8(wkeGetStringW(url));
  // The document the navigation leaves: only the program's own page may talk.
  const std::string document = theView != nullptr ? theView->getURLUtf8() : std::string();
  if (!acceptNavigation(target, document)) return 1;
  if (messageWindow != nullptr) PostMessageW(messageWindow, kHandleMessages, 0, 0);
  return 0;
}

}  // namespace

void installBridge(BrowserView& view) {
  theView = &view;
  if (messageWindow == nullptr) messageWindow = makeMessageWindow();
  registerOwnActions();
  setScriptSink([](const std::string& script) {
    if (theView != nullptr) theView->runJS(script);
  });
  setHostValue("key", bridgeKey());
  view.setOnNavigation(engineRoutine(&onNavigation), 0);
}

}  // namespace bridge
