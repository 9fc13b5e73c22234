/*
 * Runs a copy of the program in a scratch folder and drives it from outside, through window
 * messages. ProgramSession starts the copy, waits for its main window by class name, and finds
 * that process's visible top-level windows, polling until one passes a given test. When it is
 * destroyed it closes those windows in rounds and terminates what is left. The free helpers read
 * and set control text, work combo boxes and click buttons, using timed sends so a hung program
 * cannot block a test. torrentMenuCommand instead loads the main window inside this process, once,
 * to learn the menu command's id.
 */
#include "tests/torrent_window/program_session.h"

#include <vector>

#include "app/main_window.h"

namespace twin {
namespace {

constexpr DWORD kSendTimeout = 5000;

// -1 stands for a send that failed or took more than 5 s. textOf and comboText treat it as no text
// or no item.
LRESULT sendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeout, &result)) return -1;
  return static_cast<LRESULT>(result);
}

bool copyBeside(const std::wstring& name, const std::wstring& folder) {
  // The last argument, FALSE, means an existing copy is overwritten.
  return CopyFileW((programFolder() + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), FALSE) != FALSE;
}

struct ProcessWindows {
  DWORD processId;
  std::vector<HWND> found;
};

// Keeps the visible top-level windows of the session's process. Returning TRUE goes on with the
// enumeration.
BOOL CALLBACK collectProcessWindow(HWND window, LPARAM context) {
  auto& windows = *reinterpret_cast<ProcessWindows*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == windows.processId && IsWindowVisible(window)) windows.found.push_back(window);
  return TRUE;
}

BOOL CALLBACK collectChild(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

}  // namespace

void writeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

UINT torrentMenuCommand() {
  // Only the menu matters here: no start-up sequence, no engine.
  class MenuOnlyMainWindow : public MainWindow {
   protected:
    void onCreated() override {}
    void onClosing() override {}
  };
  // A static initialized from a lambda runs once per process, so the window is built only on the
  // first call. The result is 0 if load() fails or no item reads "制作种子". If several items match,
  // the last one wins.
  static UINT command = [] {
    UINT found = 0;
    MenuOnlyMainWindow window;
    if (!window.load()) return found;
    HMENU bar = window.menuBar();
    for (int menu = 0; menu < GetMenuItemCount(bar); ++menu) {
      HMENU popup = GetSubMenu(bar, menu);
      for (int item = 0; popup && item < GetMenuItemCount(popup); ++item) {
        wchar_t text[64] = {};
        GetMenuStringW(popup, item, text, 64, MF_BYPOSITION);
        if (std::wstring(text) == L"制作种子") found = GetMenuItemID(popup, item);
      }
    }
    window.destroy();
    // The last window of this process is gone, so the runtime posted a quit
    // message; this process has no loop to end.
    MSG quit;
    // A later GetMessage loop on this thread would otherwise find WM_QUIT and end at once.
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return found;
  }();
  return command;
}

ProgramSession::ProgramSession() : folder_(L"twin-program") {
  // If either copy fails, no process is started and the constructor returns early.
  if (!copyBeside(L"Larkspan.exe", folder_.path()) || !copyBeside(L"node.dll", folder_.path())) return;
  std::wstring program = folder_.path() + L"\\Larkspan.exe";
  // The quoted path goes in a writable, null-terminated buffer, because CreateProcessW may change
  // the command-line text it is given.
  std::vector<wchar_t> commandLine(program.begin(), program.end());
  commandLine.insert(commandLine.begin(), L'"');
  commandLine.push_back(L'"');
  commandLine.push_back(0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  // The working directory is the scratch folder that holds the copies.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.path().c_str(),
                      &startup, &started)) {
    return;
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  processId_ = started.dwProcessId;
  // Finds the main window by class name within 20 s. It stays null if that window never appears.
  mainWindow_ = waitForWindow(
      [](HWND window) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return std::wstring(name) == L"LarkspanForm";
      },
      20000);
}

ProgramSession::~ProgramSession() {
  if (process_) {
    // Close whatever is open, newest first, then the main window.
    for (int round = 0; round < 5 && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; ++round) {
      std::vector<HWND> open = windows();
      for (HWND window : open) {
        if (window != mainWindow_) PostMessageW(window, WM_CLOSE, 0, 0);
      }
      if (open.size() <= 1 && mainWindow_) PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
      WaitForSingleObject(process_, 1000);
    }
    if (WaitForSingleObject(process_, 5000) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
}

std::vector<HWND> ProgramSession::windows() const {
  ProcessWindows windows{processId_, {}};
  // With no process id the list is empty, and every wait then runs out.
  if (processId_) EnumWindows(collectProcessWindow, reinterpret_cast<LPARAM>(&windows));
  return windows.found;
}

// The windows are listed afresh on each poll. The first one that passes `test` is returned, or
// null when time runs out.
HWND ProgramSession::waitForWindow(const std::function<bool(HWND)>& test, DWORD milliseconds) const {
  HWND found = nullptr;
  waitUntil(
      [&] {
        for (HWND window : windows()) {
          if (test(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      milliseconds);
  return found;
}

HWND ProgramSession::waitForCaption(const std::wstring& caption, DWORD milliseconds) const {
  return waitForWindow([&](HWND window) { return textOf(window) == caption; }, milliseconds);
}

std::wstring textOf(HWND window) {
  // Both a failed send (-1) and an empty title (0) give an empty string. The extra wchar_t leaves
  // room for the terminating null.
  LRESULT length = sendTo(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return std::wstring();
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, 0);
  sendTo(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

void setTextOf(HWND window, const std::wstring& text) {
  sendTo(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring classOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  std::wstring text = name;
  // When the class name contains '!', only the part after the first '!' is returned.
  size_t bang = text.find(L'!');
  return bang == std::wstring::npos ? text : text.substr(bang + 1);
}

RECT placeInParent(HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  // MapWindowPoints treats the RECT as two POINTs and turns screen coordinates into the parent's
  // client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Posted, not sent, so a modal box that the click opens does not hold up the test.
void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

int comboCount(HWND combo) { return static_cast<int>(sendTo(combo, CB_GETCOUNT, 0, 0)); }

int comboSelection(HWND combo) { return static_cast<int>(sendTo(combo, CB_GETCURSEL, 0, 0)); }

std::wstring comboText(HWND combo, int position) {
  LRESULT length = sendTo(combo, CB_GETLBTEXTLEN, position, 0);
  if (length < 0) return L"<none>";
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, 0);
  sendTo(combo, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

intptr_t comboValue(HWND combo, int position) { return sendTo(combo, CB_GETITEMDATA, position, 0); }

void comboSelect(HWND combo, int position) { sendTo(combo, CB_SETCURSEL, position, 0); }

std::vector<HWND> childrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// The condition is checked once even with a 0 ms limit, then again every 50 ms. The unsigned
// subtraction stays correct when GetTickCount wraps around.
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
  DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start > milliseconds) return false;
    Sleep(50);
  }
}

// A message box is a dialog of class #32770 whose message text sits in a static control with id
// 0xFFFF.
bool isMessageBox(HWND window) { return classOf(window) == L"#32770" && GetDlgItem(window, 0xFFFF) != nullptr; }

std::wstring messageBoxText(HWND box) { return textOf(GetDlgItem(box, 0xFFFF)); }

}  // namespace twin
