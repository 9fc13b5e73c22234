// A real host window, subclassed by a real BrowserView over the engine
// stand-in, whose own (previous) procedure records every message it sees.
//
//   HostWindowTest                       the window, the view, the stand-in
//     previousSaw(message, w, l)         did the previous procedure see it?
//     engineCalls()                      the stand-in's record, user-key reads left out
//     answerProbesFromPrevious = true    the previous procedure answers probe
//                                        messages with kPreviousAnswer, so a
//                                        test can tell who answered
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/standin/standin_client.h"
#include "webview/browser_view.h"
#include "webview/view_keys.h"

constexpr LRESULT kPreviousAnswer = 0x5EE5;

struct SeenMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int engineCallsBefore;  // length of the stand-in's record on arrival
  MINMAXINFO minMaxInfo;  // for WM_GETMINMAXINFO: the record as it arrived
};

inline std::vector<SeenMessage>& seenByPrevious() {
  static std::vector<SeenMessage> seen;
  return seen;
}

inline bool& answerProbesFromPrevious() {
  static bool on = false;
  return on;
}

inline int standInCallCount() {
  using Count = int (*)();
  static auto count = reinterpret_cast<Count>(GetProcAddress(GetModuleHandleW(L"node.dll"), "standinCallCount"));
  return count != nullptr ? count() : -1;
}

// The messages the tests send to see who answers them. Everything else (the
// window's own life: creation, activation, painting) gets DefWindowProcW.
inline bool isProbe(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_SETCURSOR:
    case WM_SIZE:
    case WM_NCHITTEST:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_DESTROY:
    case WM_USER:
      return true;
    default:
      return false;
  }
}

inline LRESULT CALLBACK previousProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SeenMessage seen = {window, message, wParam, lParam, standInCallCount(), {}};
  if (message == WM_GETMINMAXINFO && lParam != 0) seen.minMaxInfo = *reinterpret_cast<MINMAXINFO*>(lParam);
  seenByPrevious().push_back(seen);
  if (answerProbesFromPrevious() && isProbe(message)) return kPreviousAnswer;
  return DefWindowProcW(window, message, wParam, lParam);
}

inline HWND makeWindow(DWORD exStyle = 0, int x = 100, int y = 80, int width = 360, int height = 260) {
  static const ATOM windowClass = [] {
    WNDCLASSW definition = {};
    definition.style = CS_DBLCLKS;
    definition.lpfnWndProc = previousProcedure;
    definition.hInstance = GetModuleHandleW(nullptr);
    definition.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    definition.lpszClassName = L"LarkspanHostWindowTest";
    return RegisterClassW(&definition);
  }();
  (void)windowClass;
  HWND window = CreateWindowExW(exStyle, L"LarkspanHostWindowTest", L"host", WS_OVERLAPPEDWINDOW, x, y, width, height,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

// Runs the messages already queued (paints, posted mouse moves), so they do
// not land in the middle of a test's record.
inline void drainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

inline POINT toScreen(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  return point;
}

inline LPARAM pointParam(int x, int y) {
  return static_cast<LPARAM>(static_cast<uint32_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16)));
}

class HostWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.loaded());
    window = makeWindow(exStyle());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(view.createOnWindow(window, false));
    handle = view.getViewHandle();
    UpdateWindow(window);
    drainMessages();
    reset();
  }
  void TearDown() override {
    answerProbesFromPrevious() = false;
    view.destroy();
    if (IsWindow(window)) DestroyWindow(window);
    stopEngine();
    drainMessages();
  }
  virtual DWORD exStyle() const { return 0; }

  // Forget what was seen and called so far.
  void reset() {
    seenByPrevious().clear();
    engine.clearCalls();
  }
  bool previousSaw(UINT message, WPARAM wParam, LPARAM lParam) const {
    for (const SeenMessage& seen : seenByPrevious())
      if (seen.window == window && seen.message == message && seen.wParam == wParam && seen.lParam == lParam)
        return true;
    return false;
  }
  bool previousSaw(UINT message) const {
    for (const SeenMessage& seen : seenByPrevious())
      if (seen.window == window && seen.message == message) return true;
    return false;
  }
  // The engine calls since reset, user-key reads left out.
  std::vector<StandInCall> engineCalls() const {
    std::vector<StandInCall> result;
    for (StandInCall& call : engine.calls())
      if (call.function != "wkeGetUserKeyValue") result.push_back(call);
    return result;
  }
  std::vector<std::string> engineCallNames() const { return engine.names({"wkeGetUserKeyValue"}); }
  intptr_t key(const char* name) const { return wkeGetUserKeyValue(handle, name); }
  intptr_t word(const void* pointer) const { return reinterpret_cast<intptr_t>(pointer); }

  template <typename F>
  F standInFunction(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandleW(L"node.dll"), name));
  }
  void setCaret(int x, int y, int width, int height) const {
    standInFunction<void (*)(int, int, int, int)>("standinSetCaretRect")(x, y, width, height);
  }
  bool paintPattern() const { return standInFunction<int (*)(intptr_t)>("standinPaintPattern")(handle) != 0; }

  StandIn engine;
  BrowserView view;
  HWND window = nullptr;
  EngineView handle = 0;
};
