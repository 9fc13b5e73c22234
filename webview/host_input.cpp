/*
 * Translates the host window's input messages into engine calls. Key and mouse flag words are
 * masked from the message's own bits, while the context menu, which carries none, reads the live
 * key state. A button press takes the focus and the capture, and a release gives the capture back,
 * so a drag outside the window still reaches the view. The input-method windows are placed around
 * the engine's caret through a scoped input context.
 */
#include "webview/host_input.h"

#include <imm.h>
#include <windowsx.h>

namespace {

// Only these five bits reach the engine; any other key-state bit in wParam is dropped.
constexpr unsigned kMouseFlagBits = MK_CONTROL | MK_SHIFT | MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;

// GET_X_LPARAM and GET_Y_LPARAM keep the sign, unlike LOWORD and HIWORD, so a captured point left
// of or above the window stays negative.
POINT pointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool isButtonPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
}

bool isButtonRelease(UINT message) {
  return message == WM_LBUTTONUP || message == WM_MBUTTONUP || message == WM_RBUTTONUP;
}

// ImmGetContext ... ImmReleaseContext.
class InputContext {
 public:
  explicit InputContext(HWND window) : window_(window), context_(ImmGetContext(window)) {}
  ~InputContext() { ImmReleaseContext(window_, context_); }
  // Copying is deleted so the context is released exactly once.
  InputContext(const InputContext&) = delete;
  InputContext& operator=(const InputContext&) = delete;
  HIMC get() const { return context_; }

 private:
  HWND window_;
  HIMC context_;
};

}  // namespace

unsigned keyFlags(LPARAM lParam) {
  const unsigned keyState = HIWORD(lParam);
  // HIWORD of lParam is the key-flags word, e.g. 0x414D & (0x4000 | 0x0100) gives 0x4100; the
  // transition and Alt bits are dropped.
  return keyState & (KF_REPEAT | KF_EXTENDED);
}

unsigned mouseFlags(WPARAM keyState) { return static_cast<unsigned>(keyState) & kMouseFlagBits; }

unsigned currentMouseFlags() {
  struct Held {
    int key;
    unsigned flag;
  };
  constexpr Held held[] = {{VK_CONTROL, MK_CONTROL},
                           {VK_SHIFT, MK_SHIFT},
                           {VK_LBUTTON, MK_LBUTTON},
                           {VK_MBUTTON, MK_MBUTTON},
                           {VK_RBUTTON, MK_RBUTTON}};
  unsigned flags = 0;
  for (const Held& h : held)
    if (GetKeyState(h.key) < 0) flags |= h.flag;
  return flags;
}

bool fireKeyEvent(EngineView view, UINT message, WPARAM wParam, LPARAM lParam) {
  const unsigned code = static_cast<unsigned>(wParam);
  const unsigned flags = keyFlags(lParam);
  switch (message) {
    case WM_KEYDOWN:
      return wkeFireKeyDownEvent(view, code, flags, 0);
    case WM_KEYUP:
      return wkeFireKeyUpEvent(view, code, flags, 0);
    // WM_CHAR and any other message land here; wParam is then a character code.
    default:
      return wkeFireKeyPressEvent(view, code, flags, 0);
  }
}

bool fireMouseEvent(EngineView view, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (isButtonPress(message)) {
    // Focus first: the page must know where the keys go before the press
    // reaches it (WM_SETFOCUS tells the engine). The capture keeps a drag
    // that leaves the window reporting to the view until the release.
    if (GetFocus() != window) SetFocus(window);
    SetCapture(window);
  } else if (isButtonRelease(message)) {
    ReleaseCapture();
  }
  // While captured the point may lie left of or above the window: negative.
  const POINT point = pointOf(lParam);
  return wkeFireMouseEvent(view, message, point.x, point.y, mouseFlags(wParam));
}

bool fireContextMenuEvent(EngineView view, HWND window, LPARAM lParam) {
  POINT point = pointOf(lParam);
  if (point.x != -1 && point.y != -1) ScreenToClient(window, &point);
  return wkeFireContextMenuEvent(view, point.x, point.y, currentMouseFlags());
}

bool fireMouseWheelEvent(EngineView view, HWND window, WPARAM wParam, LPARAM lParam) {
  POINT point = pointOf(lParam);
  // Wheel messages carry a screen point, unlike the other mouse messages.
  ScreenToClient(window, &point);
  const int distance = GET_WHEEL_DELTA_WPARAM(wParam);  // +/-120 a notch, unscaled
  // The low word of wParam holds the key-state bits; the high word holds the distance.
  return wkeFireMouseWheelEvent(view, point.x, point.y, distance, mouseFlags(LOWORD(wParam)));
}

void placeInputMethodWindows(EngineView view, HWND window) {
  const EngineRect caret = wkeGetCaretRect(view);
  // A caret at (40, 100) sized 2 by 18 gives the point (40, 118) and a kept-clear rectangle from
  // (40, 100) to (42, 118).
  const POINT below = {caret.x, caret.y + caret.height};
  const RECT keepClear = {caret.x, caret.y, caret.x + caret.width, caret.y + caret.height};

  CANDIDATEFORM candidate = {};
  candidate.dwIndex = 0;
  // CFS_EXCLUDE keeps rcArea uncovered by the window.
  candidate.dwStyle = CFS_EXCLUDE;
  candidate.ptCurrentPos = below;
  candidate.rcArea = keepClear;

  COMPOSITIONFORM composition = {};
  composition.dwStyle = CFS_EXCLUDE;
  composition.ptCurrentPos = below;
  composition.rcArea = keepClear;

  InputContext context(window);
  ImmSetCandidateWindow(context.get(), &candidate);
  ImmSetCompositionWindow(context.get(), &composition);
}

bool fireSetCursor(EngineView view, HWND window) {
  LRESULT result = 0;
  // The engine's result word is not passed back; only the handled flag is.
  return wkeFireWindowsMessage(view, window, WM_SETCURSOR, 0, 0, &result);
}
