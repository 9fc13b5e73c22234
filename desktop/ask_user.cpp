/*
 * Shows modal message boxes owned by the program's active window, and converts UTF-8 text to
 * UTF-16 through wideFromUtf8.
 */
#include "desktop/ask_user.h"

#include <windows.h>

#include "desktop/task_paths.h"
#include "forms/form.h"

namespace desktop {

int askUser(const std::wstring& text, unsigned style) {
  return MessageBoxW(forms::Form::activeProgramWindow(), text.c_str(), L"Larkspan", style);
}

std::wstring fromUtf8(const char* text) {
  std::wstring out;
  wideFromUtf8(text, out);
  return out;
}

}  // namespace desktop
