// A second start of the program with a magnet link, end to end with the
// engine stand-in: the second process hands the link over and ends, exactly
// one main window remains, and the first one's page is sent the link.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/desktop/desktop_test_support.h"

using namespace desktoptest;

namespace {

// What the program sent to the page, from the stand-in's log.
std::vector<Json> sentToPage(const std::wstring& log) {
  std::vector<Json> sent;
  const std::string text = readFile(log);
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    // Only "wkeRunJSW" lines are scripts the program ran in the page. The text after " | " is the
    // script as hex of UTF-16, decoded and then read as the bridge message it carries.
    const size_t bar = line.find(" | ");
    if (line.rfind("wkeRunJSW ", 0) == 0 && bar != std::string::npos)
      sent.push_back(bridgetest::receivedBy(bridgetest::fromHexUtf16(line.substr(bar + 3))));
  }
  return sent;
}

struct Windows {
  std::vector<DWORD> processes;
  int count = 0;
};

BOOL CALLBACK countMainWindows(HWND window, LPARAM parameter) {
  auto* windows = reinterpret_cast<Windows*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  for (DWORD process : windows->processes)
    if (owner == process && std::wstring(name) == L"LarkspanForm" && IsWindowVisible(window)) ++windows->count;
  return TRUE;
}

class Started {
 public:
  Started(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder) {
    // The path is quoted so a folder with blanks stays one program name.
    std::wstring command = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    ok_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                         &process_) != 0;
  }
  ~Started() {
    if (!ok_) return;
    // A process still running when the test ends is killed with exit code 9, so a failed test
    // leaves none behind.
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 9);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  bool ok() const { return ok_; }
  DWORD id() const { return process_.dwProcessId; }
  // The exit code once it ended within `timeoutMs`, else -1.
  long long exitCode(DWORD timeoutMs) {
    // -1 cannot be a DWORD exit code, which is why the result is long long.
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_ = {};
  bool ok_ = false;
};

bool waitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
    if (condition()) return true;
    Sleep(100);
  }
  // One last check after the time has run out.
  return condition();
}

}  // namespace

TEST(SecondInstance, AMagnetLinkGoesToTheRunningProgramAndOneWindowRemains) {
  support::ScratchFolder folder(L"lk-instance");
  const std::wstring exe = folder.file(L"Larkspan.exe");
  ASSERT_TRUE(CopyFileW((support::programFolder() + L"\\Larkspan.exe").c_str(), exe.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((support::programFolder() + L"\\node.dll").c_str(), folder.file(L"node.dll").c_str(), FALSE));
  const std::wstring log = folder.file(L"engine.log");
  // A child takes the environment as it is at CreateProcessW, so only the first start gets these;
  // they are cleared right after.
  SetEnvironmentVariableW(L"LK_STANDIN_LOG", log.c_str());
  SetEnvironmentVariableW(L"LK_STANDIN_PAGE_READY", L"1");
  Started first(exe, L"", folder.path());
  SetEnvironmentVariableW(L"LK_STANDIN_LOG", nullptr);
  SetEnvironmentVariableW(L"LK_STANDIN_PAGE_READY", nullptr);
  ASSERT_TRUE(first.ok());
  // The first script in the log means the first program's page is ready.
  ASSERT_TRUE(waitFor([&] { return !sentToPage(log).empty(); }, 30000)) << "the first program's page never got ready";

  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=%E4%B8%AD";
  // The link is ASCII, so widening each char gives the same text; it is quoted as one argument.
  Started second(exe, L"\"" + std::wstring(magnet.begin(), magnet.end()) + L"\"", folder.path());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.exitCode(30000), 0) << "the second start did not end";
  const Json expected = {{"event", "newDownload"}, {"data", {{"uri", magnet}}}};
  EXPECT_TRUE(waitFor(
      [&] {
        for (const Json& sent : sentToPage(log))
          if (sent == expected) return true;
        return false;
      },
      15000))
      << "the link never reached the first program's page";

  Started third(exe, L"", folder.path());  // no argument: only brings the first one up
  EXPECT_EQ(third.exitCode(30000), 0);
  Windows windows;
  windows.processes = {first.id(), second.id(), third.id()};
  // EnumWindows visits top-level windows, and exactly one visible main window is expected across
  // all three processes.
  EnumWindows(countMainWindows, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows.count, 1);

  // Closing the first one ends it, as before.
  HWND main = nullptr;
  // Finds the main window of the first process among all windows of that class.
  for (HWND w = FindWindowW(L"LarkspanForm", nullptr); w != nullptr; w = FindWindowExW(nullptr, w, L"LarkspanForm", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == first.id()) main = w;
  }
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_CLOSE, 0, 0);
  // Closing its window must end the first program with exit code 0.
  EXPECT_EQ(first.exitCode(20000), 0);
}
