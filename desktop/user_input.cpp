/*
 * Records whether a mouse-button release or key press reached the watched window or one of its
 * children. watchUserInput installs a GetMessage hook on the calling thread, the hook raises a
 * shared flag, and takeUserInput reads and clears it. stopWatchingUserInput removes the hook and
 * clears both the window and the flag.
 */
#include "desktop/user_input.h"

namespace desktop {
namespace {

HHOOK hook = nullptr;
HWND watched = nullptr;
bool inputSeen = false;

bool isUserInput(UINT message) {
  switch (message) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK queueHook(int code, WPARAM wParam, LPARAM lParam) {
  // Only messages taken off the queue count; a message that is only peeked and removed later is
  // seen once.
  if (code >= 0 && wParam == PM_REMOVE && lParam != 0) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (isUserInput(message->message) && watched != nullptr &&
        (message->hwnd == watched || IsChild(watched, message->hwnd)))
      inputSeen = true;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void watchUserInput(HWND window) {
  watched = window;
  inputSeen = false;
  // A second call only changes the watched window and clears the flag; the first hook stays
  // installed.
  if (hook == nullptr) hook = SetWindowsHookExW(WH_GETMESSAGE, queueHook, nullptr, GetCurrentThreadId());
}

void stopWatchingUserInput() {
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  hook = nullptr;
  watched = nullptr;
  inputSeen = false;
}

bool takeUserInput() {
  const bool seen = inputSeen;
  inputSeen = false;
  return seen;
}

void noteUserInput() { inputSeen = true; }

}  // namespace desktop
