/*
 * Creates child controls in one shared dialog font and wraps the Win32 text and combo-box messages
 * in AnsiText, converting through the wide-character calls. Combo items carry an integer value
 * beside their text, and -1 reads as no item. fitClosedComboHeight resizes a drop-down list's
 * selection field until its closed box has a given height.
 */
#include "forms/controls.h"

#include <commctrl.h>

#include <vector>

namespace forms {

HFONT dialogFont() {
  // The font is made on the first call and kept for the life of the program; if the metrics or the
  // font cannot be had, the stock GUI font is used.
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      HFONT made = CreateFontIndirectW(&metrics.lfMessageFont);
      if (made) return made;
    }
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

HWND createControl(HWND parent, const wchar_t* className, DWORD kindStyle, const ControlSpec& spec) {
  HWND control =
      CreateWindowExW(0, className, wideChars(toWide(spec.text)), WS_CHILD | WS_VISIBLE | kindStyle | spec.style,
                      spec.x, spec.y, spec.width, spec.height, parent,
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(spec.id)), GetModuleHandleW(nullptr), nullptr);
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont()), FALSE);
  return control;
}

AnsiText getText(HWND control) {
  int length = GetWindowTextLengthW(control);
  // One more unit for the terminating zero that GetWindowTextW writes.
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, 0);
  GetWindowTextW(control, text.data(), length + 1);
  return toAnsi(text.data());
}

void setText(HWND control, const AnsiText& text) { SetWindowTextW(control, wideChars(toWide(text))); }

int comboAddItem(HWND combo, const AnsiText& text, intptr_t value) {
  auto position =
      static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideChars(toWide(text)))));
  // A negative position is CB_ERR or CB_ERRSPACE, so no value is stored for an item that was not
  // added.
  if (position >= 0) SendMessageW(combo, CB_SETITEMDATA, position, value);
  return position;
}

int comboSelectedPosition(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

void comboSelectPosition(HWND combo, int position) { SendMessageW(combo, CB_SETCURSEL, position, 0); }

intptr_t comboItemValue(HWND combo, int position) {
  // A negative position answers -1 without asking the box; a failed lookup answers -1 too, so a
  // stored value of -1 reads the same as no item.
  if (position < 0) return -1;
  LRESULT value = SendMessageW(combo, CB_GETITEMDATA, position, 0);
  return value == CB_ERR ? -1 : static_cast<intptr_t>(value);
}

AnsiText comboItemText(HWND combo, int position) {
  LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, position, 0);
  if (length == CB_ERR) return AnsiText();
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, 0);
  SendMessageW(combo, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text.data()));
  return toAnsi(text.data());
}

void fitClosedComboHeight(HWND combo, int closedHeight) {
  // The system sizes the closed box from the font; fit its selection field so
  // the box is as tall as asked. The box grows one to one with the field, but
  // not every system reads back the field height it was given, so the second
  // step corrects from what the first one measured.
  auto closedNow = [combo] {
    RECT closed;
    GetWindowRect(combo, &closed);
    return static_cast<int>(closed.bottom - closed.top);
  };
  auto field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  // Example: a field of 18 with a closed box of 24, asked for 22, becomes 16; if the box then
  // reads 23, the second step makes the field 15. At most two steps run, and none when the field
  // height cannot be read or the box already fits.
  for (int step = 0; step < 2 && field > 0 && closedNow() != closedHeight; ++step) {
    field += closedHeight - closedNow();
    if (field <= 0) break;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

}  // namespace forms
