// Windows virtual-key codes and what the DOM calls them: the page's key
// handlers look at `key` and `code`, so every key event names both.
#pragma once

#include <string>

namespace cdp {

struct DomKey {
  std::string key;   // "a", "A", "Enter", "ArrowLeft", ... (empty: unknown)
  std::string code;  // "KeyA", "Enter", "ArrowLeft", ... (US layout positions)
  int location = 0;  // 0 standard, 1 left, 2 right, 3 numpad
  bool keypad = false;
};

// The names of `virtualKey` with Shift (`shifted`) and Num Lock as given;
// `extended` is the key's KF_EXTENDED bit (right-hand Ctrl/Alt, Enter of the
// numpad).
DomKey domKey(int virtualKey, bool shifted, bool extended);

}  // namespace cdp
