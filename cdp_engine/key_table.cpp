/*
 * Maps a Windows virtual-key code to the DOM key name, physical code, location and keypad flag
 * that key events carry. domKey tries computed ranges first (letters, top-row digits, numpad
 * digits, F1 to F24), each returning at once, then scans the fixed table, and lastly lets the
 * extended bit move generic Control, Alt and Enter to their right-hand or numpad codes. A code
 * nothing matches keeps empty key and code with location 0.
 */
#include "cdp_engine/key_table.h"

#include <windows.h>

namespace cdp {
namespace {

// One table row; location uses the header's scale (0 standard, 1 left, 2 right, 3 numpad), and an
// empty code, as for VK_PROCESSKEY, is passed on as is.
struct Entry {
  int virtualKey;
  const char* key;
  const char* shiftedKey;  // null: same as key
  const char* code;
  int location;
};

// US-layout names; letters and digits are made in domKey.
const Entry kKeys[] = {
    {VK_BACK, "Backspace", nullptr, "Backspace", 0},
    {VK_TAB, "Tab", nullptr, "Tab", 0},
    {VK_RETURN, "Enter", nullptr, "Enter", 0},
    {VK_SHIFT, "Shift", nullptr, "ShiftLeft", 1},
    {VK_CONTROL, "Control", nullptr, "ControlLeft", 1},
    {VK_MENU, "Alt", nullptr, "AltLeft", 1},
    {VK_PAUSE, "Pause", nullptr, "Pause", 0},
    {VK_CAPITAL, "CapsLock", nullptr, "CapsLock", 0},
    {VK_ESCAPE, "Escape", nullptr, "Escape", 0},
    {VK_SPACE, " ", nullptr, "Space", 0},
    {VK_PRIOR, "PageUp", nullptr, "PageUp", 0},
    {VK_NEXT, "PageDown", nullptr, "PageDown", 0},
    {VK_END, "End", nullptr, "End", 0},
    {VK_HOME, "Home", nullptr, "Home", 0},
    {VK_LEFT, "ArrowLeft", nullptr, "ArrowLeft", 0},
    {VK_UP, "ArrowUp", nullptr, "ArrowUp", 0},
    {VK_RIGHT, "ArrowRight", nullptr, "ArrowRight", 0},
    {VK_DOWN, "ArrowDown", nullptr, "ArrowDown", 0},
    {VK_SNAPSHOT, "PrintScreen", nullptr, "PrintScreen", 0},
    {VK_INSERT, "Insert", nullptr, "Insert", 0},
    {VK_DELETE, "Delete", nullptr, "Delete", 0},
    {VK_LWIN, "Meta", nullptr, "MetaLeft", 1},
    {VK_RWIN, "Meta", nullptr, "MetaRight", 2},
    {VK_APPS, "ContextMenu", nullptr, "ContextMenu", 0},
    {VK_MULTIPLY, "*", nullptr, "NumpadMultiply", 3},
    {VK_ADD, "+", nullptr, "NumpadAdd", 3},
    {VK_SUBTRACT, "-", nullptr, "NumpadSubtract", 3},
    {VK_DECIMAL, ".", nullptr, "NumpadDecimal", 3},
    {VK_DIVIDE, "/", nullptr, "NumpadDivide", 3},
    {VK_NUMLOCK, "NumLock", nullptr, "NumLock", 0},
    {VK_SCROLL, "ScrollLock", nullptr, "ScrollLock", 0},
    {VK_LSHIFT, "Shift", nullptr, "ShiftLeft", 1},
    {VK_RSHIFT, "Shift", nullptr, "ShiftRight", 2},
    {VK_LCONTROL, "Control", nullptr, "ControlLeft", 1},
    {VK_RCONTROL, "Control", nullptr, "ControlRight", 2},
    {VK_LMENU, "Alt", nullptr, "AltLeft", 1},
    {VK_RMENU, "Alt", nullptr, "AltRight", 2},
    {VK_OEM_1, ";", ":", "Semicolon", 0},
    {VK_OEM_PLUS, "=", "+", "Equal", 0},
    {VK_OEM_COMMA, ",", "<", "Comma", 0},
    {VK_OEM_MINUS, "-", "_", "Minus", 0},
    {VK_OEM_PERIOD, ".", ">", "Period", 0},
    {VK_OEM_2, "/", "?", "Slash", 0},
    {VK_OEM_3, "`", "~", "Backquote", 0},
    {VK_OEM_4, "[", "{", "BracketLeft", 0},
    {VK_OEM_5, "\\", "|", "Backslash", 0},
    {VK_OEM_6, "]", "}", "BracketRight", 0},
    {VK_OEM_7, "'", "\"", "Quote", 0},
    {VK_OEM_102, "\\", "|", "IntlBackslash", 0},
    {VK_PROCESSKEY, "Process", nullptr, "", 0},
    {VK_BROWSER_BACK, "BrowserBack", nullptr, "BrowserBack", 0},
    {VK_BROWSER_FORWARD, "BrowserForward", nullptr, "BrowserForward", 0},
    {VK_BROWSER_REFRESH, "BrowserRefresh", nullptr, "BrowserRefresh", 0},
    {VK_VOLUME_MUTE, "AudioVolumeMute", nullptr, "AudioVolumeMute", 0},
    {VK_VOLUME_DOWN, "AudioVolumeDown", nullptr, "AudioVolumeDown", 0},
    {VK_VOLUME_UP, "AudioVolumeUp", nullptr, "AudioVolumeUp", 0},
};

// Shifted symbols of the top-row digits, indexed by digit value: '2' with Shift reads index 2.
const char* const kShiftedDigits = ")!@#$%^&*(";

}  // namespace

DomKey domKey(int virtualKey, bool shifted, bool extended) {
  DomKey result;
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    // Letter virtual-key codes equal the uppercase ASCII letter, so Shift keeps the code and
    // otherwise it moves to lowercase: 'A' (65) gives 65 - 65 + 97, 'a'. Caps Lock is not
    // consulted, and code is "KeyA" either way.
    char letter = static_cast<char>(shifted ? virtualKey : virtualKey - 'A' + 'a');
    result.key = std::string(1, letter);
    result.code = std::string("Key") + static_cast<char>(virtualKey);
    return result;
  }
  if (virtualKey >= '0' && virtualKey <= '9') {
    result.key = std::string(1, shifted ? kShiftedDigits[virtualKey - '0'] : static_cast<char>(virtualKey));
    result.code = std::string("Digit") + static_cast<char>(virtualKey);
    return result;
  }
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
    // Numpad digits ignore Shift: VK_NUMPAD0 + 7 gives key "7" and code "Numpad7".
    result.key = std::string(1, static_cast<char>('0' + virtualKey - VK_NUMPAD0));
    result.code = "Numpad" + result.key;
    result.location = 3;
    result.keypad = true;
    return result;
  }
  if (virtualKey >= VK_F1 && virtualKey <= VK_F24) {
    // Built apart and moved in: assigning text here makes GCC 12 warn
    // falsely about overlapping copies.
    std::string name = std::to_string(virtualKey - VK_F1 + 1);
    // VK_F1 + 11 gives to_string(12), "12", then "F12"; the code repeats the key name.
    name.insert(name.begin(), 'F');
    result.key = std::move(name);
    result.code = result.key;
    return result;
  }
  // Linear scan where the first matching row wins; shiftedKey is used only when Shift is down and
  // the row has one, so VK_OEM_1 gives ":" shifted and ";" otherwise, while Backspace stays
  // "Backspace".
  for (const Entry& entry : kKeys) {
    if (entry.virtualKey != virtualKey) continue;
    result.key = shifted && entry.shiftedKey != nullptr ? entry.shiftedKey : entry.key;
    result.code = entry.code;
    result.location = entry.location;
    result.keypad = entry.location == 3;
    break;
  }
  // The generic modifier codes name their side by the extended bit.
  if (extended) {
    // Runs after the table and overrides its left-side location 1 for generic VK_CONTROL and
    // VK_MENU; VK_LCONTROL and VK_RCONTROL are not touched by the bit.
    if (virtualKey == VK_CONTROL) result.code = "ControlRight", result.location = 2;
    if (virtualKey == VK_MENU) result.code = "AltRight", result.location = 2;
    // The key name stays "Enter" from the table; only code, location and keypad change.
    if (virtualKey == VK_RETURN) result.code = "NumpadEnter", result.location = 3, result.keypad = true;
  }
  return result;
}

}  // namespace cdp
