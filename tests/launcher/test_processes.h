// What the launcher and About tests need around processes and folders:
// scratch folders under the prefix's temp folder, the fake engine's record,
// and child processes that are always ended by the test that started them.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace test_support {

using support::pathExists;
using support::programFolder;

std::string utf8(const std::wstring& wide);
std::wstring fromUtf8(const std::string& text);

// A scratch folder (blanks and Chinese characters welcome in `label`) that
// also ends every process started from it before it goes.
class ScratchFolder : public support::ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& label) : support::ScratchFolder(label) {}
  ~ScratchFolder() override;
};

bool copyFromOutput(const std::wstring& builtName, const std::wstring& destination);

// "key=value" lines that the fake engine writes to "<its path>.record".
using Record = std::map<std::string, std::string>;
// Waits up to `timeoutMs` for the record of the engine at `enginePath`.
bool waitForRecord(const std::wstring& enginePath, Record& record, DWORD timeoutMs);

// Every running process whose file name equals `name` ignoring ASCII case.
std::vector<DWORD> processIdsNamed(const std::wstring& name);
bool processAlive(DWORD processId);
void endProcess(DWORD processId);

// A child started by a test: ended at destruction if it still runs.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool start(const std::wstring& commandLine, const std::wstring& currentDirectory);
  DWORD id() const { return id_; }
  bool running() const;
  bool waitForExit(DWORD timeoutMs) const;
  // Its visible top-level windows (the program's own, not the desktop's).
  std::vector<HWND> windows() const;
  // Waits up to `timeoutMs` for a visible top-level window with that caption.
  HWND waitForWindow(const std::wstring& caption, DWORD timeoutMs) const;

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// Reads a window's text the way another process can (WM_GETTEXT).
std::wstring windowText(HWND window);
std::vector<HWND> childWindows(HWND parent);

}  // namespace test_support
