// The real program, run from a folder of its own for one test, and what a
// test needs to see and drive its windows from another process.
//
// Every program of the test prefix runs in the same Wine desktop, so windows
// are found across processes. Messages that open a modal window are posted,
// never sent, since a send returns only when that window has closed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace twin {

using support::namesIn;
using support::programFolder;  // where this test exe, Larkspan.exe and node.dll lie
using support::ScratchFolder;

void writeFile(const std::wstring& path, const std::string& bytes);
std::string readFile(const std::wstring& path);

// The command id of 程序 > 制作种子, read from a main window made in this
// process: the program builds the same menu with the same code.
UINT torrentMenuCommand();

// Larkspan.exe and node.dll copied into a folder of their own and started
// there, so "the program's directory" belongs to the test.
class ProgramSession {
 public:
  ProgramSession();
  ~ProgramSession();  // closes the program, or ends it if it does not close
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  bool running() const { return mainWindow_ != nullptr; }
  HWND mainWindow() const { return mainWindow_; }
  const std::wstring& folder() const { return folder_.path(); }
  DWORD processId() const { return processId_; }

  // The program's visible top-level windows.
  std::vector<HWND> windows() const;
  // Waits up to `milliseconds` for one of them to satisfy `test`.
  HWND waitForWindow(const std::function<bool(HWND)>& test, DWORD milliseconds = 10000) const;
  // Waits for the window of that caption.
  HWND waitForCaption(const std::wstring& caption, DWORD milliseconds = 10000) const;

 private:
  ScratchFolder folder_;
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HWND mainWindow_ = nullptr;
};

// Reading and driving another process's controls.
std::wstring textOf(HWND window);
void setTextOf(HWND window, const std::wstring& text);
std::wstring classOf(HWND window);  // without a version prefix ("6.0...!Button")
RECT placeInParent(HWND control);   // in the parent's client coordinates
void click(HWND button);            // posted: the click may open a modal window
int comboCount(HWND combo);
int comboSelection(HWND combo);
std::wstring comboText(HWND combo, int position);
intptr_t comboValue(HWND combo, int position);
void comboSelect(HWND combo, int position);
std::vector<HWND> childrenOf(HWND window);  // nested ones too
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds = 10000);

// A message box: the #32770 window whose text control has the id 0xFFFF.
bool isMessageBox(HWND window);
std::wstring messageBoxText(HWND box);

}  // namespace twin
