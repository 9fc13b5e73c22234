// A host window whose own procedure records what reaches it, and the engine
// stand-in's call record, for BrowserView tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "resources/callback_thunk.h"
#include "tests/standin/standin_client.h"
#include "webview/browser_view.h"
#include "webview/view_keys.h"

// One record per message that reached the host procedure; lParam is not kept, so tests can match
// on window, message and wParam only.
struct ReceivedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
};

// A function-local static, so every host window and every test shares one record; SetUp clears it
// before each test's window is made.
inline std::vector<ReceivedMessage>& receivedMessages() {
  static std::vector<ReceivedMessage> messages;
  return messages;
}

// Every message is recorded before it is handled, including those sent while CreateWindowExW is
// still running.
inline LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  receivedMessages().push_back({window, message, wParam});
  if (message == WM_USER + 1) return 0x1234;  // so a test can see who answered
  return DefWindowProcW(window, message, wParam, lParam);
}

inline HWND makeHostWindow(int width = 320, int height = 200) {
  // The class is registered once per process, on the first call; its result is not checked, so a
  // failed registration shows up only as a null window, which SetUp asserts against.
  static ATOM windowClass = [] {
    WNDCLASSW definition = {};
    definition.lpfnWndProc = recordingProcedure;
    definition.hInstance = GetModuleHandleW(nullptr);
    definition.lpszClassName = L"LarkspanViewTestHost";
    return RegisterClassW(&definition);
  }();
  (void)windowClass;
  // No WS_VISIBLE style, so the window is created hidden; it is 320 by 200 unless a test asks
  // otherwise.
  return CreateWindowExW(0, L"LarkspanViewTestHost", L"host", WS_OVERLAPPEDWINDOW, 10, 10, width, height, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

inline bool received(HWND window, UINT message) {
  for (const ReceivedMessage& m : receivedMessages())
    if (m.window == window && m.message == message) return true;
  return false;
}

// True when the query fails for the address or finds its region free, meaning the address no
// longer belongs to any allocation.
inline bool isReleased(intptr_t address) {
  MEMORY_BASIC_INFORMATION info = {};
  return VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) == 0 || info.State == MEM_FREE;
}

class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.loaded());
    // Cleared before the window is made, so this test's record starts with the new window's
    // creation messages.
    receivedMessages().clear();
    window = makeHostWindow();
    ASSERT_NE(window, nullptr);
  }
  // The view goes first, then the host window only if a test has not destroyed it already, then
  // the engine.
  void TearDown() override {
    view.destroy();
    if (IsWindow(window)) DestroyWindow(window);
    stopEngine();
  }
  // Because calls() leaves out wkeGetUserKeyValue, reading a key here never shows up in the call
  // record.
  intptr_t key(const char* name) const { return wkeGetUserKeyValue(view.getViewHandle(), name); }
  // The engine calls since the last clearCalls, user-key reads left out.
  std::vector<std::string> calls() const { return engine.names({"wkeGetUserKeyValue"}); }

  StandIn engine;
  BrowserView view;
  HWND window = nullptr;
};
