// How long the host window takes to paint and to hand input to the engine,
// over the engine stand-in: a WM_PAINT of the whole client area against one
// of a small invalid area (only the invalid part is copied), a layered push
// of the whole surface, and the round of one mouse or key message through
// the view's dispatch (the stand-in asks the system for the focus and the
// capture on every mouse event it records, the key events it only records).
// Prints one line per figure; no pass or fail.
#include <windows.h>

#include <cstdio>

#include "bench/bench_clock.h"
#include "webview/browser_view.h"
#include "webview/layered_paint.h"

namespace {

HWND makeWindow(DWORD exStyle) {
  static const ATOM windowClass = [] {
    WNDCLASSW definition = {};
    definition.lpfnWndProc = DefWindowProcW;
    definition.hInstance = GetModuleHandleW(nullptr);
    definition.lpszClassName = L"LarkspanPaintBench";
    return RegisterClassW(&definition);
  }();
  (void)windowClass;
  HWND window = CreateWindowExW(exStyle, L"LarkspanPaintBench", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 700,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  UpdateWindow(window);
  return window;
}

template <typename Step>
double perRound(int rounds, Step step) {
  const double start = benchNowMs();
  for (int i = 0; i < rounds; ++i) step();
  return (benchNowMs() - start) / rounds;
}

}  // namespace

int main() {
  BrowserView view;
  HWND window = makeWindow(0);
  if (!view.createOnWindow(window, false)) {
    std::printf("no view: is node.dll (the stand-in) beside the program?\n");
    return 1;
  }
  const RECT small = {100, 100, 200, 200};
  const int rounds = 200;
  const double whole = perRound(rounds, [&] {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  });
  const double part = perRound(rounds, [&] {
    InvalidateRect(window, &small, TRUE);
    UpdateWindow(window);
  });
  const double mouse = perRound(10000, [&] { SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); });
  const double key = perRound(10000, [&] { SendMessageW(window, WM_KEYDOWN, 'A', 1); });
  view.destroy();
  // The same message to the same window without the view, for scale.
  const double bare = perRound(10000, [&] { SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); });
  DestroyWindow(window);

  BrowserView layeredView;
  HWND layered = makeWindow(WS_EX_LAYERED);
  layeredView.createOnWindow(layered, true);
  HDC surface = wkeGetViewDC(layeredView.getViewHandle());
  const double push = perRound(rounds, [&] { pushLayeredSurface(layered, surface); });
  layeredView.destroy();
  DestroyWindow(layered);
  stopEngine();

  std::printf("WM_PAINT, whole 1024x700 client: %.3f ms\n", whole);
  std::printf("WM_PAINT, 100x100 invalid area:  %.3f ms\n", part);
  std::printf("layered push, 1024x700 surface:  %.3f ms\n", push);
  std::printf("mouse message through the view:  %.2f us\n", mouse * 1000.0);
  std::printf("key message through the view:    %.2f us\n", key * 1000.0);
  std::printf("mouse message, no view:          %.2f us\n", bare * 1000.0);
  return 0;
}
