/*
 * Start-up, exit and message-loop services for the forms layer. initialise prepares the common
 * controls and moves the current directory to the executable's folder. Exit routines wait in one
 * function-local list until runExitRoutines empties it. The message loop lets open forms claim
 * dialog messages before translation and dispatch.
 */
#include "forms/runtime.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "base/owned_handle.h"
#include "forms/form.h"

namespace forms {
namespace {

// A function-local static, so the list exists on first use whatever the order of static
// initialisation.
std::vector<void (*)()>& exitRoutines() {
  static std::vector<void (*)()> routines;
  return routines;
}

}  // namespace

void initialise() {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  SetCurrentDirectoryW(wideChars(toWide(runDirectory())));
}

AnsiText runDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return AnsiText();
    // GetModuleFileNameW returns the full buffer size when it truncates: with 260 slots, a result
    // of 260 doubles the buffer to 520 and tries again.
    if (length < path.size()) break;
    path.resize(path.size() * 2);  // a path longer than the buffer was cut short
  }
  std::wstring folder(path.data());
  size_t slash = folder.find_last_of(L'\\');
  if (slash != std::wstring::npos) folder.resize(slash);
  return toAnsi(folder.c_str());
}

bool fileExists(const AnsiText& path) {
  WIN32_FIND_DATAW found;
  FindHandle search(FindFirstFileW(wideChars(toWide(path)), &found));
  return search.valid();
}

void registerExitRoutine(void (*routine)()) {
  auto& routines = exitRoutines();
  if (std::find(routines.begin(), routines.end(), routine) == routines.end()) {
    routines.push_back(routine);
  }
}

void runExitRoutines() {
  // Taken out first, so a routine that registers another cannot loop forever.
  std::vector<void (*)()> routines;
  routines.swap(exitRoutines());
  for (auto routine : routines) routine();
}

int runMessageLoop() {
  // With no form open, no quit message would ever arrive, so the loop is skipped and 0 returned.
  if (!Form::anyOpen()) return 0;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (Form::translateDialogMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The loop ends on the quit message, whose wParam holds the exit code.
  return static_cast<int>(message.wParam);
}

int messageBox(const AnsiText& text, const AnsiText& caption, unsigned style) {
  return MessageBoxW(Form::activeProgramWindow(), wideChars(toWide(text)), wideChars(toWide(caption)), style);
}

}  // namespace forms
