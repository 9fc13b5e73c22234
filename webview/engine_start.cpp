#include "webview/engine_start.h"

#include "forms/message_filters.h"
#include "webview/engine_api.h"

namespace {

HHOOK tabHook = nullptr;

// The settings record of wkeInitializeEx: a proxy description (208 bytes,
// all zero here) followed by the settings mask.
constexpr size_t kSettingsSize = 212;
constexpr size_t kSettingsMaskOffset = 208;
constexpr uint32_t kSettingsMask = 4;

void initialiseWithSettings() {
  void* settings = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, kSettingsSize);
  if (settings == nullptr) return;
  *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(settings) + kSettingsMaskOffset) = kSettingsMask;
  wkeInitializeEx(settings);
  HeapFree(GetProcessHeap(), 0, settings);
}

}  // namespace

LRESULT CALLBACK tabKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && wParam == PM_REMOVE && lParam != 0) {
    auto* queued = reinterpret_cast<MSG*>(lParam);
    const MSG message = *queued;
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
      TranslateMessage(queued);
      DispatchMessageW(queued);
    }
  }
  return CallNextHookEx(tabHook, code, wParam, lParam);
}

HHOOK tabKeyHookHandle() { return tabHook; }

bool tabKeyDispatchedByHook(const MSG& message, bool dialog) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  // A window that shows the page hands every key to it: dispatching the Tab
  // again would move the page's focus twice.
  if (!dialog) return true;
  // In a dialog a several-line edit box may have moved the focus on by itself
  // when the hook dispatched the key: a Tab whose window no longer has the
  // focus has been acted on; any other goes on to the dialog keys.
  HWND focus = GetFocus();
  return focus != nullptr && message.hwnd != focus;
}

void startEngine(bool withSettings) {
  if (wkeIsInitialize()) return;
  if (withSettings)
    initialiseWithSettings();
  else
    wkeInitialize();
  if (tabHook == nullptr) {
    tabHook = SetWindowsHookExW(WH_GETMESSAGE, tabKeyHook, nullptr, GetCurrentThreadId());
    if (tabHook != nullptr) forms::addMessageFilter(tabKeyDispatchedByHook);
  }
}

void stopEngine() {
  if (!wkeIsInitialize()) return;
  wkeFinalize();
  if (tabHook != nullptr) {
    UnhookWindowsHookEx(tabHook);
    tabHook = nullptr;
    forms::removeMessageFilter(tabKeyDispatchedByHook);
  }
}
