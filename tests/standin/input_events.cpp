// The stand-in's input, focus, caret and cursor functions (wkeFire...,
// wkeSetFocus, wkeKillFocus, wkeGetCaretRect), and test-only exports that
// script the caret and paint a known pattern on a view's surface.
//
// Whether the engine "handled" an event is scripted per function with
// standinSetResult(name, value); unscripted, every event is not handled, as
// the stand-in has no page that could take it. A scripted value is returned
// as is, so a test can also hand back junk above the low byte.
#include <cstdio>

#include "standin.h"

using namespace standin;

namespace {

intptr_t word(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

intptr_t handledAnswer(const char* function) {
  intptr_t result = 0;
  if (scriptedResult(function, result)) return result;
  return 0x5A00;  // not handled, junk above the low byte
}

// Who has the keyboard focus and the mouse capture while an event arrives:
// a host must take the focus before the capture on a button press.
std::string focusAndCapture() {
  char text[64];
  std::snprintf(text, sizeof text, "focus %llx capture %llx", static_cast<unsigned long long>(word(GetFocus())),
                static_cast<unsigned long long>(word(GetCapture())));
  return text;
}

EngineRect caret = {24, 40, 1, 28};  // where the stand-in's title line starts

}  // namespace

// ---- keys ----

STANDIN_EXPORT intptr_t STANDIN_API wkeFireKeyDownEvent(intptr_t view, unsigned code, unsigned flags, int systemKey) {
  record("wkeFireKeyDownEvent", {view, static_cast<intptr_t>(code), static_cast<intptr_t>(flags), systemKey});
  return handledAnswer("wkeFireKeyDownEvent");
}

STANDIN_EXPORT intptr_t STANDIN_API wkeFireKeyUpEvent(intptr_t view, unsigned code, unsigned flags, int systemKey) {
  record("wkeFireKeyUpEvent", {view, static_cast<intptr_t>(code), static_cast<intptr_t>(flags), systemKey});
  return handledAnswer("wkeFireKeyUpEvent");
}

STANDIN_EXPORT intptr_t STANDIN_API wkeFireKeyPressEvent(intptr_t view, unsigned code, unsigned flags, int systemKey) {
  record("wkeFireKeyPressEvent", {view, static_cast<intptr_t>(code), static_cast<intptr_t>(flags), systemKey});
  return handledAnswer("wkeFireKeyPressEvent");
}

// ---- mouse, context menu, wheel ----

STANDIN_EXPORT intptr_t STANDIN_API wkeFireMouseEvent(intptr_t view, unsigned message, int x, int y, unsigned flags) {
  record("wkeFireMouseEvent", {view, static_cast<intptr_t>(message), x, y, static_cast<intptr_t>(flags)},
         focusAndCapture());
  return handledAnswer("wkeFireMouseEvent");
}

STANDIN_EXPORT intptr_t STANDIN_API wkeFireContextMenuEvent(intptr_t view, int x, int y, unsigned flags) {
  record("wkeFireContextMenuEvent", {view, x, y, static_cast<intptr_t>(flags)});
  return handledAnswer("wkeFireContextMenuEvent");
}

STANDIN_EXPORT intptr_t STANDIN_API wkeFireMouseWheelEvent(intptr_t view, int x, int y, int delta, unsigned flags) {
  record("wkeFireMouseWheelEvent", {view, x, y, delta, static_cast<intptr_t>(flags)});
  return handledAnswer("wkeFireMouseWheelEvent");
}

// ---- windows messages (the cursor) ----

// Records the result slot's value on arrival as "slot N". When handled, a
// WM_SETCURSOR sets the arrow, as a page over plain text would.
STANDIN_EXPORT intptr_t STANDIN_API wkeFireWindowsMessage(intptr_t view, HWND window, unsigned message, WPARAM wParam,
                                                          LPARAM lParam, LRESULT* result) {
  std::string slot = result != nullptr ? "slot " + std::to_string(static_cast<long long>(*result)) : "no slot";
  record("wkeFireWindowsMessage",
         {view, word(window), static_cast<intptr_t>(message), static_cast<intptr_t>(wParam),
          static_cast<intptr_t>(lParam), word(result)},
         slot);
  intptr_t answer = handledAnswer("wkeFireWindowsMessage");
  if ((answer & 0xFF) != 0 && message == WM_SETCURSOR) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (result != nullptr) *result = 1;
  }
  return answer;
}

// ---- focus and caret ----

STANDIN_EXPORT void STANDIN_API wkeSetFocus(intptr_t view) { record("wkeSetFocus", {view}, focusAndCapture()); }

STANDIN_EXPORT void STANDIN_API wkeKillFocus(intptr_t view) { record("wkeKillFocus", {view}); }

STANDIN_EXPORT EngineRect STANDIN_API wkeGetCaretRect(intptr_t view) {
  record("wkeGetCaretRect", {view});
  return caret;
}

// ---- test-only exports ----

STANDIN_EXPORT void STANDIN_API standinSetCaretRect(int x, int y, int width, int height) {
  caret = {x, y, width, height};
}

// Fills the view's surface with a pattern in which no two neighbouring
// pixels, rows or columns are alike, so a copy from a wrong place shows.
// Opaque (alpha 255). 1 when painted, 0 for an unknown view.
STANDIN_EXPORT int STANDIN_API standinPaintPattern(intptr_t view) {
  View* target = findView(view);
  if (target == nullptr || target->bitmap == nullptr) return 0;
  DIBSECTION section = {};
  if (GetObjectW(target->bitmap, sizeof section, &section) != sizeof section || section.dsBm.bmBits == nullptr)
    return 0;
  GdiFlush();
  auto* row = static_cast<uint8_t*>(section.dsBm.bmBits);
  for (int y = 0; y < section.dsBm.bmHeight; ++y, row += section.dsBm.bmWidthBytes) {
    auto* pixel = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < section.dsBm.bmWidth; ++x) {
      const uint32_t red = (x * 13 + y) & 0xFF;
      const uint32_t green = (y * 7 + 3 * x) & 0xFF;
      const uint32_t blue = (x * 5 + y * 11) & 0xFF;
      pixel[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
  }
  return 1;
}
