/*
 * Translates the host's Win32 mouse, wheel, context-menu, key and character messages into DevTools
 * Input commands sent on the view's session through the engine connection. Mouse modifiers come
 * from the message's flag word plus the live Alt state, key modifiers from GetKeyState. Each view
 * keeps lastClickCount, so a release repeats the count of its press, and highSurrogate, which
 * joins the two halves of a character outside the basic plane; setCursorFromPage maps the page's
 * CSS cursor to a system cursor.
 */
#include "cdp_engine/input.h"

#include "cdp_engine/engine.h"
#include "cdp_engine/json.h"
#include "cdp_engine/key_table.h"

namespace cdp {
namespace {

// The flag words the program hands over (the same bits as MK_*).
constexpr unsigned kFlagLeft = 0x01, kFlagRight = 0x02, kFlagShift = 0x04, kFlagControl = 0x08, kFlagMiddle = 0x10;
// The same bits as KF_REPEAT and KF_EXTENDED in the high word of a key message's lParam.
constexpr unsigned kKeyRepeat = 0x4000, kKeyExtended = 0x0100;

// DevTools modifier bits.
constexpr int kAlt = 1, kControl = 2, kMeta = 4, kShift = 8;

// The high bit of GetKeyState is set while the key is down, as of the message being processed.
bool keyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

int keyboardModifiers() {
  int modifiers = 0;
  if (keyDown(VK_MENU)) modifiers |= kAlt;
  if (keyDown(VK_CONTROL)) modifiers |= kControl;
  if (keyDown(VK_LWIN) || keyDown(VK_RWIN)) modifiers |= kMeta;
  if (keyDown(VK_SHIFT)) modifiers |= kShift;
  return modifiers;
}

// The mouse flags carry Control and Shift but no Alt bit, so Alt is read from the keyboard state.
int mouseModifiers(unsigned flags) {
  int modifiers = keyDown(VK_MENU) ? kAlt : 0;
  if (flags & kFlagControl) modifiers |= kControl;
  if (flags & kFlagShift) modifiers |= kShift;
  return modifiers;
}

// DevTools button mask: left 1, right 2, middle 4; flags 0x11 (left and middle) give 5.
int mouseButtons(unsigned flags) {
  return ((flags & kFlagLeft) ? 1 : 0) | ((flags & kFlagRight) ? 2 : 0) | ((flags & kFlagMiddle) ? 4 : 0);
}

void sendInput(View& view, const std::string& method, const std::string& params) {
  engine().connection.send(method, params, view.session);
}

// type and button are inserted without escaping, so callers pass fixed literals.
std::string mouseEvent(const char* type, int x, int y, const char* button, int clickCount, int buttons, int modifiers) {
  return std::string("{\"type\":\"") + type + "\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
         ",\"button\":\"" + button + "\",\"clickCount\":" + std::to_string(clickCount) +
         ",\"buttons\":" + std::to_string(buttons) + ",\"modifiers\":" + std::to_string(modifiers) + "}";
}

std::string utf8Char(uint32_t code) {
  std::string out;
  appendUtf8(out, code);
  return out;
}

}  // namespace

bool fireMouse(View& view, unsigned message, int x, int y, unsigned flags) {
  const char* type = "mouseMoved";
  const char* button = "none";
  int clickCount = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      type = "mousePressed", button = "left", clickCount = 1;
      break;
    case WM_LBUTTONUP:
      type = "mouseReleased", button = "left";
      break;
    case WM_LBUTTONDBLCLK:
      type = "mousePressed", button = "left", clickCount = 2;
      break;
    case WM_RBUTTONDOWN:
      type = "mousePressed", button = "right", clickCount = 1;
      break;
    case WM_RBUTTONUP:
      type = "mouseReleased", button = "right";
      break;
    case WM_RBUTTONDBLCLK:
      type = "mousePressed", button = "right", clickCount = 2;
      break;
    case WM_MBUTTONDOWN:
      type = "mousePressed", button = "middle", clickCount = 1;
      break;
    case WM_MBUTTONUP:
      type = "mouseReleased", button = "middle";
      break;
    case WM_MBUTTONDBLCLK:
      type = "mousePressed", button = "middle", clickCount = 2;
      break;
    case WM_MOUSEMOVE:
      break;
    default:
      return false;
  }
  // Windows reports down, up, double-click, up; the browser wants the
  // second press and its release both counted as the second click.
  if (clickCount > 0) view.lastClickCount = clickCount;
  // Example: the double-click message sets lastClickCount to 2, so the following WM_LBUTTONUP
  // sends clickCount 2; the next plain press sets it back to 1. Moves carry 0.
  if (std::string(type) == "mouseReleased") clickCount = view.lastClickCount > 0 ? view.lastClickCount : 1;
  int buttons = mouseButtons(flags);
  sendInput(view, "Input.dispatchMouseEvent",
            mouseEvent(type, x, y, button, clickCount, buttons, mouseModifiers(flags)));
  return true;
}

bool fireWheel(View& view, int x, int y, int delta, unsigned flags) {
  // Windows counts away from the user as positive; the DOM scrolls down for
  // a positive deltaY. One notch (120) is about three lines.
  std::string params = mouseEvent("mouseWheel", x, y, "none", 0, mouseButtons(flags), mouseModifiers(flags));
  // The closing brace is removed so the wheel deltas can be appended; one notch toward the user
  // (delta -120) becomes deltaY 120.
  params.pop_back();
  params += ",\"deltaX\":0,\"deltaY\":" + std::to_string(-delta) + "}";
  sendInput(view, "Input.dispatchMouseEvent", params);
  return true;
}

bool fireContextMenu(View& view, int x, int y, unsigned flags) {
  // A press and release of the right button opens the page's menu; a menu
  // asked for from the keyboard arrives as (-1, -1): the context-menu key.
  if (x == -1 && y == -1) {
    // 93 is VK_APPS, the context-menu key's virtual-key code.
    std::string params =
        "{\"type\":\"rawKeyDown\",\"key\":\"ContextMenu\",\"code\":\"ContextMenu\","
        "\"windowsVirtualKeyCode\":93}";
    sendInput(view, "Input.dispatchKeyEvent", params);
    sendInput(view, "Input.dispatchKeyEvent",
              "{\"type\":\"keyUp\",\"key\":\"ContextMenu\",\"code\":\"ContextMenu\",\"windowsVirtualKeyCode\":93}");
    return true;
  }
  int modifiers = mouseModifiers(flags);
  // buttons is 2 while the right button is held and 0 after its release.
  sendInput(view, "Input.dispatchMouseEvent", mouseEvent("mousePressed", x, y, "right", 1, 2, modifiers));
  sendInput(view, "Input.dispatchMouseEvent", mouseEvent("mouseReleased", x, y, "right", 1, 0, modifiers));
  return true;
}

bool fireKey(View& view, bool down, unsigned virtualKey, unsigned flags) {
  // Modifiers come from the live key state, not from flags; Shift and the extended bit are passed
  // to domKey along with the virtual key.
  const int modifiers = keyboardModifiers();
  const DomKey names = domKey(static_cast<int>(virtualKey), (modifiers & kShift) != 0, (flags & kKeyExtended) != 0);
  // rawKeyDown produces no text by itself; the typed character follows separately from fireChar.
  std::string params = std::string("{\"type\":\"") + (down ? "rawKeyDown" : "keyUp") +
                       "\",\"modifiers\":" + std::to_string(modifiers) +
                       ",\"windowsVirtualKeyCode\":" + std::to_string(virtualKey) +
                       ",\"nativeVirtualKeyCode\":" + std::to_string(virtualKey) + ",\"key\":" + quoteJson(names.key) +
                       ",\"code\":" + quoteJson(names.code) + ",\"location\":" + std::to_string(names.location) +
                       ",\"isKeypad\":" + (names.keypad ? "true" : "false") +
                       ",\"autoRepeat\":" + ((flags & kKeyRepeat) ? "true" : "false") + "}";
  sendInput(view, "Input.dispatchKeyEvent", params);
  return true;
}

bool fireChar(View& view, unsigned code, unsigned flags) {
  // Only the low 16 bits, one UTF-16 unit, are used.
  code &= 0xFFFF;
  // A character outside the basic plane arrives as two WM_CHARs.
  if (code >= 0xD800 && code < 0xDC00) {
    // The high half is held until its low half arrives in a later call.
    view.highSurrogate = static_cast<wchar_t>(code);
    return true;
  }
  uint32_t character = code;
  if (code >= 0xDC00 && code < 0xE000) {
    // A low half with no high half before it is dropped.
    if (view.highSurrogate == 0) return true;
    // Example: U+1F600 arrives as 0xD83D then 0xDE00, and 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    character = 0x10000 + ((view.highSurrogate - 0xD800) << 10) + (code - 0xDC00);
  }
  // Cleared after every unit that is not a high half, so a stale high half never joins a later low
  // half.
  view.highSurrogate = 0;
  // Control characters (Backspace, Tab, Ctrl+letter) act on their key-down;
  // Enter also needs its character, which submits forms and breaks lines.
  if (character < 0x20 && character != '\r') return true;
  // DEL is dropped like the control characters above.
  if (character == 0x7F) return true;
  const std::string text = utf8Char(character);
  // ASCII goes out as a char key event whose key is the character itself, or "Enter" for '\r'.
  if (character < 0x80) {
    sendInput(view, "Input.dispatchKeyEvent",
              "{\"type\":\"char\",\"text\":" + quoteJson(text) + ",\"unmodifiedText\":" + quoteJson(text) +
                  ",\"key\":" + quoteJson(character == '\r' ? std::string("Enter") : text) +
                  ",\"modifiers\":" + std::to_string(keyboardModifiers()) +
                  ",\"autoRepeat\":" + ((flags & kKeyRepeat) ? "true" : "false") + "}");
  } else {
    // Text an input method committed (Chinese, ...): inserted as text,
    // which raises the page's input events as an IME commit does.
    sendInput(view, "Input.insertText", "{\"text\":" + quoteJson(text) + "}");
  }
  return true;
}

// Any name not listed, the empty one included, falls back to the arrow.
bool setCursorFromPage(View& view) {
  const std::string& css = view.cursor;
  const wchar_t* shape = IDC_ARROW;
  if (css == "pointer")
    shape = IDC_HAND;
  else if (css == "text" || css == "vertical-text")
    shape = IDC_IBEAM;
  else if (css == "wait")
    shape = IDC_WAIT;
  else if (css == "progress")
    shape = IDC_APPSTARTING;
  else if (css == "crosshair")
    shape = IDC_CROSS;
  else if (css == "move" || css == "all-scroll")
    shape = IDC_SIZEALL;
  else if (css == "not-allowed" || css == "no-drop")
    shape = IDC_NO;
  else if (css == "help")
    shape = IDC_HELP;
  else if (css == "ew-resize" || css == "col-resize" || css == "e-resize" || css == "w-resize")
    shape = IDC_SIZEWE;
  else if (css == "ns-resize" || css == "row-resize" || css == "n-resize" || css == "s-resize")
    shape = IDC_SIZENS;
  else if (css == "nwse-resize" || css == "nw-resize" || css == "se-resize")
    shape = IDC_SIZENWSE;
  else if (css == "nesw-resize" || css == "ne-resize" || css == "sw-resize")
    shape = IDC_SIZENESW;
  SetCursor(LoadCursorW(nullptr, shape));
  return true;
}

}  // namespace cdp
