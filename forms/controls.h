// Child controls: creation from a spec, and their texts and items.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/text_convert.h"

namespace forms {

struct ControlSpec {
  AnsiText text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  DWORD style = 0;  // added to the kind's own style
  int id = 0;
};

// Creates a control of a system class inside `parent`, in the dialog font.
HWND createControl(HWND parent, const wchar_t* className, DWORD kindStyle, const ControlSpec& spec);

AnsiText getText(HWND control);
void setText(HWND control, const AnsiText& text);

// Combo boxes with an item value per item; items keep the order they were added.
int comboAddItem(HWND combo, const AnsiText& text, intptr_t value);
int comboSelectedPosition(HWND combo);  // -1 when nothing is selected
void comboSelectPosition(HWND combo, int position);
intptr_t comboItemValue(HWND combo, int position);  // -1 for no such item
AnsiText comboItemText(HWND combo, int position);

// Makes a drop-down list's closed box `closedHeight` pixels tall, whatever
// height the system gives it for its font.
void fitClosedComboHeight(HWND combo, int closedHeight);

// The system's dialog font, made once.
HFONT dialogFont();

}  // namespace forms
