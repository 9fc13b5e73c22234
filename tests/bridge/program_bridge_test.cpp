// The whole program with the engine stand-in playing a page that says it is
// ready: the key the program wrote into the page it served is the one that
// opens the bridge, and the answer comes back through runJS.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "tests/bridge/bridge_test_support.h"

using namespace bridgetest;

namespace {

std::wstring testFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

std::vector<std::string> readLines(const std::wstring& path) {
  std::ifstream file(utf8Of(path).c_str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The child's process id to match, and the window found, which stays null if none matches.
struct Search {
  DWORD process;
  HWND found;
};

// This is called by EnumWindows for each top-level window; returning FALSE stops the enumeration
// at the first window of the child with the program's class.
BOOL CALLBACK matchMainWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (owner == search->process && std::wstring(className) == L"LarkspanForm") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The program runs from a new temporary folder whose name joins this process id and the tick
// count, so its log and files stay apart from the build folder and from other runs.
TEST(ProgramBridge, ThePageServedWithTheKeyReachesTheProgram) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"lk-bridge-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW((testFolder() + L"\\Larkspan.exe").c_str(), (folder + L"\\Larkspan.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((testFolder() + L"\\node.dll").c_str(), (folder + L"\\node.dll").c_str(), FALSE));
  const std::wstring log = folder + L"\\engine.log";
  // The child inherits the environment, since CreateProcessW gets null for it. The variables are
  // removed again right after the start, so later tests in this process do not see them.
  SetEnvironmentVariableW(L"LK_STANDIN_LOG", log.c_str());
  SetEnvironmentVariableW(L"LK_STANDIN_PAGE_READY", L"1");
  std::wstring command = L"\"" + folder + L"\\Larkspan.exe\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const bool started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process);
  SetEnvironmentVariableW(L"LK_STANDIN_LOG", nullptr);
  SetEnvironmentVariableW(L"LK_STANDIN_PAGE_READY", nullptr);
  ASSERT_TRUE(started);

  // The answer to the page's "ready" (id 1) comes back through runJS.
  bool answered = false;
  std::vector<std::string> lines;
  for (int waited = 0; waited < 30000 && !answered; waited += 100) {
    Sleep(100);
    lines = readLines(log);
    for (const std::string& line : lines) {
      const size_t bar = line.find(" | ");
      // Only lines for wkeRunJSW that have the " | " separator count; the text after it is the
      // script's UTF-16 bytes as hex.
      if (line.rfind("wkeRunJSW ", 0) != 0 || bar == std::string::npos) continue;
      const bridge::Json sent = receivedBy(fromHexUtf16(line.substr(bar + 3)));
      answered = answered || sent == bridge::Json{{"reply", 1}, {"ok", true}, {"result", nullptr}};
    }
  }
  EXPECT_TRUE(answered) << "no answer to the page in the log of " << lines.size() << " lines";
  bool cancelled = false;
  // This looks for a navigation to a "larkspan:" URL logged with the result " -> 0", meaning the
  // navigation was cancelled.
  for (const std::string& line : lines) cancelled = cancelled || (line.rfind("# navigate larkspan:", 0) == 0 &&
                                                                  line.size() > 5 && line.substr(line.size() - 5) == " -> 0");
  EXPECT_TRUE(cancelled) << "the page's message was not cancelled as a navigation";

  // The search matches on process id as well as class, so a program window of another process is
  // never closed.
  Search search = {process.dwProcessId, nullptr};
  EnumWindows(matchMainWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found != nullptr) PostMessageW(search.found, WM_CLOSE, 0, 0);
  // If the program has not ended within 20 seconds, it is ended with code 9 so that the folder can
  // still be cleaned up.
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 9);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The files go first, because RemoveDirectoryW only removes an empty folder.
  for (const wchar_t* name : {L"\\Larkspan.exe", L"\\node.dll", L"\\engine.log"})
    DeleteFileW((folder + name).c_str());
  RemoveDirectoryW(folder.c_str());
}
