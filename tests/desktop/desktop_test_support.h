// What the desktop tests share: sending the page's messages through the
// bridge and reading the answers, answering the program's message boxes,
// small files and the argument recorder.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge.h"
#include "desktop/task_paths.h"
#include "tests/bridge/bridge_test_support.h"
#include "tests/support/scratch_folder.h"

namespace desktoptest {

using bridge::Json;

// The bridge with only the given actions' registrations, answering into a list.
class BridgeCalls {
 public:
  BridgeCalls() {
    bridge::resetBridge();
    bridge::setScriptSink([this](const std::string& script) { scripts_.push_back(script); });
  }
  ~BridgeCalls() {
    bridge::resetBridge();
    bridge::setScriptSink(nullptr);
  }
  // Sends one message as the page does and returns the program's answer.
  Json call(const std::string& action, const Json& args) {
    scripts_.clear();
    bridge::acceptNavigation(bridgetest::messageUrl(++id_, action, args), bridge::kPageUrl);
    bridge::handlePendingMessages();
    for (const std::string& script : scripts_) {
      Json message = bridgetest::receivedBy(script);
      if (message.is_object() && message.contains("reply")) return message;
    }
    return nullptr;
  }
  const std::vector<std::string>& scripts() const { return scripts_; }

 private:
  std::vector<std::string> scripts_;
  uint64_t id_ = 0;
};

inline std::wstring boxText(HWND box) {
  wchar_t text[4096] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 4096);
  return text;
}

// Answers the next message box of this process with `button` (IDYES, IDNO,
// IDOK) from a thread of its own, and keeps its text.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int button) : thread_([this, button] { run(button); }) {}
  ~BoxAnswerer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The box's text once it has been answered ("" when none came).
  std::wstring text() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return text_;
  }
  bool answered() {
    text();
    return answered_;
  }

 private:
  void run(int button) {
    for (int waited = 0; waited < 20000 && !stop_; waited += 50) {
      Sleep(50);
      for (HWND box = FindWindowW(L"#32770", nullptr); box != nullptr; box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner != GetCurrentProcessId() || !IsWindowVisible(box)) continue;
        std::wstring text = boxText(box);
        if (text.empty()) continue;  // its text comes a moment after the window
        text_ = text;
        HWND control = GetDlgItem(box, button);
        if (control != nullptr)
          PostMessageW(control, BM_CLICK, 0, 0);
        else
          PostMessageW(box, WM_COMMAND, button, 0);
        answered_ = true;
        return;
      }
    }
  }
  std::atomic<bool> stop_ = false;
  std::wstring text_;
  bool answered_ = false;
  std::thread thread_;
};

inline bool writeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

// By its UTF-16 name: a narrow name would go through the ANSI code page.
inline std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string data;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
  CloseHandle(file);
  return data;
}

// The argument recorder copied to `path`; its log is path + ".log".
inline bool placeRecorder(const std::wstring& path) {
  return CopyFileW((support::programFolder() + L"\\argument_recorder.exe").c_str(), path.c_str(), FALSE) != 0;
}

// Waits for the recorder's log to hold a complete run; its arguments.
inline std::vector<std::string> recordedArguments(const std::wstring& recorder, DWORD timeoutMs = 20000) {
  for (DWORD waited = 0; waited <= timeoutMs; waited += 100) {
    std::string log = readFile(recorder + L".log");
    if (log.find("--\n") != std::string::npos) {
      std::vector<std::string> lines;
      size_t at = 0;
      for (size_t end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = log.substr(at, end - at);
        if (line == "--") break;
        lines.push_back(line);
      }
      return lines;
    }
    Sleep(100);
  }
  return {std::string("(the recorder never ran)")};
}

inline void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace desktoptest
