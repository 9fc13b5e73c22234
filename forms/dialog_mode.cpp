// Dialog mode: a form shown with showModal disables the program's other
// windows, runs a nested message loop until it is closed, and takes Tab,
// Enter and Escape as dialog keys the way the system's dialog manager does.
#include "forms/form.h"
#include "forms/message_filters.h"

namespace forms {

void Form::showModal() {
  HWND owner = activeProgramWindow();
  for (Form* form : openForms()) {
    if (IsWindowEnabled(form->window_)) {
      EnableWindow(form->window_, FALSE);
      disabledWindows_.push_back(form->window_);
    }
  }
  modal_ = true;
  if (!create(owner)) {
    enableDisabledWindows();
    return;
  }
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);

  MSG message;
  while (window_ && IsWindow(window_)) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // leave the quit to the outer loop
      break;
    }
    if (got < 0) break;
    if (translateDialogMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  enableDisabledWindows();
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
}

void Form::enableDisabledWindows() {
  for (HWND window : disabledWindows_) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  disabledWindows_.clear();
}

bool Form::translateDialogMessage(MSG& message) {
  if (!message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  for (Form* form : openForms()) {
    if (form->window_ != root) continue;
    if (filterMessage(message, form->modal_)) return true;
    // Dialogs take Tab, Enter and Escape as dialog keys; any other window
    // hands every key to what it shows.
    return form->modal_ && IsDialogMessageW(root, &message) != FALSE;
  }
  return false;
}

bool Form::handleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL && lParam == 0) {  // Escape
        if (onCloseRequest()) destroy();
        return true;
      }
      return false;
    case WM_ACTIVATE:
      // A dialog keeps the focus in its controls, as the dialog manager does:
      // the first tab stop when it opens, the last focused control when the
      // user comes back to it from a chooser or another program.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) lastFocus_ = focus;
        return true;
      }
      if (!HIWORD(wParam)) {  // not minimised
        HWND focus =
            lastFocus_ && IsChild(window_, lastFocus_) ? lastFocus_ : GetNextDlgTabItem(window_, nullptr, FALSE);
        if (focus) {
          SetFocus(focus);
          return true;
        }
      }
      return false;
    case WM_NEXTDLGCTL: {
      // A several-line edit box takes every key itself and asks its dialog
      // for the next control on Tab; without this the focus stays in it.
      HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(window_, GetFocus(), wParam != 0);
      if (next && IsChild(window_, next)) {
        if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
        SetFocus(next);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace forms
