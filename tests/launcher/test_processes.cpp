/*
 * Converts text between UTF-16 and UTF-8, finds, watches and ends processes through Toolhelp
 * snapshots and process handles, and reads the windows of a started child. ChildProcess owns the
 * single process handle that CreateProcessW returns. running, waitForExit and waitForWindow all
 * wait on that handle, and the destructor terminates the child if it still runs. waitForRecord and
 * waitForWindow poll in 50 ms steps and always make one attempt before checking the timeout.
 * ScratchFolder's destructor ends every process whose image lies under its folder before the base
 * destructor runs.
 */
#include "tests/launcher/test_processes.h"

#include <tlhelp32.h>

namespace test_support {

// Declared ahead because endProcessesStartedFrom calls it before its definition further down.
void endProcess(DWORD processId);

std::string utf8(const std::wstring& wide) {
  // With length -1 the terminating null is converted too, so the returned size counts it. A result
  // of 0 (failure) or 1 (just the null) gives an empty string. For L"ab" the size is 3, the buffer
  // receives a, b and the null, and the resize drops the null.
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<size_t>(size) - 1);
  return text;
}

// Mirrors utf8: the first call's count includes the terminating null, which the resize removes,
// and failure or empty input yields an empty string.
std::wstring fromUtf8(const std::string& text) {
  int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (units <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), units);
  wide.resize(static_cast<size_t>(units) - 1);
  return wide;
}

// Ends what the test started from this folder (an engine it caused, a decoy),
// so the folder can go; nothing started from elsewhere is touched.
void endProcessesStartedFrom(const std::wstring& folder) {
  // The trailing backslash stops a sibling folder whose name merely starts with the same
  // characters from matching as a prefix.
  const std::wstring prefix = folder + L"\\";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // Processes that refuse even limited query access are skipped, not ended.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    wchar_t image[4096] = {};
    DWORD length = 4096;
    // length > prefix.size() requires at least one character after the separator. The comparison
    // covers only the prefix's length and ignores case.
    bool inside = QueryFullProcessImageNameW(process, 0, image, &length) && length > prefix.size() &&
                  CompareStringOrdinal(image, static_cast<int>(prefix.size()), prefix.c_str(),
                                       static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
    // This query handle has no terminate right, so it is closed and endProcess opens its own.
    CloseHandle(process);
    if (inside) endProcess(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
}

// The derived destructor body runs before support::ScratchFolder's destructor, so the processes
// are ended before the base class destructor runs.
ScratchFolder::~ScratchFolder() { endProcessesStartedFrom(path()); }

bool copyFromOutput(const std::wstring& builtName, const std::wstring& destination) {
  // Passing FALSE as the fail-if-exists flag lets the copy overwrite an existing destination.
  return CopyFileW((programFolder() + L"\\" + builtName).c_str(), destination.c_str(), FALSE) != 0;
}

bool waitForRecord(const std::wstring& enginePath, Record& record, DWORD timeoutMs) {
  const std::wstring path = enginePath + L".record";
  for (DWORD waited = 0;; waited += 50) {
    // Allowing others only read sharing makes the open fail while another process still holds the
    // file open for writing, so the loop retries instead of parsing a record that is half written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      std::string text;
      char buffer[4096];
      DWORD count = 0;
      // ReadFile reports 0 bytes at end of file, which ends the loop.
      while (ReadFile(file, buffer, sizeof(buffer), &count, nullptr) && count > 0) {
        text.append(buffer, count);
      }
      CloseHandle(file);
      // The map is cleared only once the file has opened, so on timeout the caller's map is left
      // as it was.
      record.clear();
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t equals = line.find('=');
        // Splits at the first '=', so a value may itself contain '='. Lines without '=' are
        // skipped, and a repeated key keeps its last value.
        if (equals != std::string::npos) record[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
      }
      return true;
    }
    // The check follows an attempt, so a zero timeout still makes one try. With 1000 ms the file
    // is tried 21 times, at 0, 50, …, 1000.
    if (waited >= timeoutMs) return false;
    Sleep(50);
  }
}

std::vector<DWORD> processIdsNamed(const std::wstring& name) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // szExeFile holds only the file name, so processes match whatever folder they run from.
    if (CompareStringOrdinal(entry.szExeFile, -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) {
      ids.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return ids;
}

bool processAlive(DWORD processId) {
  // A process that cannot be opened, whether it is gone or access is denied, counts as not alive.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process) return false;
  // A zero wait times out only while the process object is unsignaled, that is, while the process
  // still runs.
  bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

void endProcess(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
  if (!process) return;
  // Exits with code 1. The wait of up to 5 s means that on return the process is normally gone.
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
}

ChildProcess::~ChildProcess() {
  // A ChildProcess that was never started holds no handle.
  if (!process_) return;
  if (running()) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

bool ChildProcess::start(const std::wstring& commandLine, const std::wstring& currentDirectory) {
  // CreateProcessW may write into the command-line buffer, so a mutable copy is passed.
  std::wstring writable = commandLine;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  // No handles are inherited, the environment is the parent's, and the child starts in
  // currentDirectory.
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, currentDirectory.c_str(), &startup,
                      &started)) {
    return false;
  }
  // Only the process handle is kept; the primary thread's handle is closed at once.
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  id_ = started.dwProcessId;
  return true;
}

bool ChildProcess::running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool ChildProcess::waitForExit(DWORD timeoutMs) const {
  // True only if the process ended within the timeout; false when nothing was started.
  return process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

namespace {

// Carries the process id into collectWindow and gathers the matches through the LPARAM.
struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Returning TRUE keeps EnumWindows going through every top-level window.
  if (owner == search->processId && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

BOOL CALLBACK collectChild(HWND window, LPARAM parameter) {
  // EnumChildWindows also visits the children's descendants, so the list holds all of them,
  // visible or not.
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> ChildProcess::windows() const {
  WindowSearch search{id_, {}};
  // EnumWindows visits only top-level windows; nested ones need childWindows.
  EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ChildProcess::waitForWindow(const std::wstring& caption, DWORD timeoutMs) const {
  for (DWORD waited = 0;; waited += 50) {
    for (HWND window : windows()) {
      // The caption must match exactly, letter case included.
      if (windowText(window) == caption) return window;
    }
    // Gives up early once the child has exited, since an exited child can show no new window.
    if (waited >= timeoutMs || !running()) return nullptr;
    Sleep(50);
  }
}

std::wstring windowText(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  // SMTO_ABORTIFHUNG and the 5 s limit keep a hung window from stalling the test. A wParam of 4096
  // caps the copy, null included, at the buffer's size.
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied)) {
    return std::wstring();
  }
  return text;
}

std::vector<HWND> childWindows(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

}  // namespace test_support
