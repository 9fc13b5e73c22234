// The program's skeleton: exit routines, the main window with its menus, and
// an orderly end by "退出" or by closing the frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "forms/form.h"
#include "app/program_main.h"
#include "bridge/bridge.h"
#include "tests/bridge/bridge_test_support.h"
#include "forms/runtime.h"
#include "tests/standin/standin_client.h"

namespace {

std::vector<int> calls;
void first() { calls.push_back(1); }
void second() { calls.push_back(2); }

TEST(ExitRoutines, RunOnceEachInRegistrationOrder) {
  calls.clear();
  forms::registerExitRoutine(second);
  forms::registerExitRoutine(first);
  forms::registerExitRoutine(second);  // a duplicate is ignored
  forms::runExitRoutines();
  EXPECT_EQ(calls, (std::vector<int>{2, 1}));
  forms::runExitRoutines();  // the list is used up
  EXPECT_EQ(calls.size(), 2u);
}

std::wstring menuText(HMENU menu, int position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
  return text;
}

// Runs `during` from inside the program's message loop, once the main window is up.
std::function<void()> during;
void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  during();
}

struct MenuSeen {
  RECT place = {};
  std::wstring caption = L"?";
  std::vector<std::wstring> bar, program, help;
};

// Starts the program in this process, runs `act` on its main window, and
// returns when the message loop has ended and the exit routines have run.
int runProgram(std::function<void(HWND)> act) {
  during = [act] {
    HWND window = forms::Form::activeProgramWindow();
    if (!window) {
      PostQuitMessage(99);
      return;
    }
    act(window);
  };
  SetTimer(nullptr, 0, 50, onTimer);
  int result = programMain();
  forms::runExitRoutines();
  return result;
}

UINT commandOf(HMENU bar, int menu, int item) { return GetMenuItemID(GetSubMenu(bar, menu), item); }

TEST(MainWindowShell, PlaceSizeMenusAndExitByMenu) {
  MenuSeen seen;
  bool globalsMade = false;
  int result = runProgram([&](HWND window) {
    globalsMade = theBrowserView && thePackStore && theFsHookTable;
    HWND handle = window;
    GetWindowRect(handle, &seen.place);
    HMENU bar = GetMenu(handle);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) seen.bar.push_back(menuText(bar, i));
    HMENU program = GetSubMenu(bar, 0), help = GetSubMenu(bar, 1);
    for (int i = 0; i < GetMenuItemCount(program); ++i) seen.program.push_back(menuText(program, i));
    for (int i = 0; i < GetMenuItemCount(help); ++i) seen.help.push_back(menuText(help, i));
    PostMessageW(handle, WM_COMMAND, commandOf(bar, 0, 4), 0);  // 退出
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(globalsMade);
  EXPECT_EQ(seen.place.left, 50);
  EXPECT_EQ(seen.place.top, 50);
  EXPECT_EQ(seen.place.right - seen.place.left, 833);
  EXPECT_EQ(seen.place.bottom - seen.place.top, 546);
  EXPECT_EQ(seen.bar, (std::vector<std::wstring>{L"程序", L"帮助"}));
  EXPECT_EQ(seen.program, (std::vector<std::wstring>{L"新建下载", L"制作种子", L"关联磁力链接和种子文件",
                                                     L"取消磁力链接和种子文件关联", L"退出"}));
  EXPECT_EQ(seen.help, (std::vector<std::wstring>{L"关于"}));
  // releaseGlobals ran as the exit routine.
  EXPECT_EQ(theBrowserView, nullptr);
  EXPECT_EQ(thePackStore, nullptr);
  EXPECT_EQ(theFsHookTable, nullptr);
}

// "新建下载" asks the page for its new-download dialog (an event the page
// gets once it is ready); the window stays as it was.
TEST(MainWindowShell, NewDownloadAsksThePageForItsDialogAndClosingTheFrameEnds) {
  bool aliveAfterNewDownload = false;
  bool asked = false;
  int result = runProgram([&](HWND handle) {
    std::vector<std::string> scripts;
    bridge::setScriptSink([&scripts](const std::string& script) { scripts.push_back(script); });
    SendMessageW(handle, WM_COMMAND, commandOf(GetMenu(handle), 0, 0), 0);  // 新建下载
    aliveAfterNewDownload = IsWindow(handle) && IsWindowEnabled(handle) && forms::Form::activeProgramWindow() == handle;
    // The page says it is ready: the held event goes out.
    bridge::acceptNavigation(bridgetest::messageUrl(1, "ready"), bridge::kPageUrl);
    bridge::handlePendingMessages();
    for (const std::string& script : scripts)
      asked = asked || bridgetest::receivedBy(script) ==
                           bridge::Json{{"event", "newDownload"}, {"data", bridge::Json::object()}};
    bridge::setScriptSink(nullptr);
    PostMessageW(handle, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(aliveAfterNewDownload);
  EXPECT_TRUE(asked) << "the page was not asked for its dialog";
  EXPECT_EQ(thePackStore, nullptr);
}

// A Tab key-down is dispatched by the web view's message hook straight from
// the queue; the message loop must not hand it to the page a second time.
TEST(MainWindowShell, TabReachesThePageOnce) {
  StandIn engine;
  ASSERT_TRUE(engine.loaded());
  size_t tabs = 99, letters = 99;
  int result = runProgram([&](HWND handle) {
    SetFocus(handle);
    engine.clearCalls();
    PostMessageW(handle, WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(handle, WM_KEYDOWN, 'A', 1);
    during = [&engine, handle, &tabs, &letters] {
      tabs = letters = 0;
      for (const StandInCall& call : engine.callsOf("wkeFireKeyDownEvent")) {
        if (call.words.size() > 1 && call.words[1] == VK_TAB) ++tabs;
        if (call.words.size() > 1 && call.words[1] == 'A') ++letters;
      }
      PostMessageW(handle, WM_CLOSE, 0, 0);
    };
    SetTimer(nullptr, 0, 200, onTimer);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(tabs, 1u);
  EXPECT_EQ(letters, 1u);
}

// The real program, as a user starts it: it ends with exit code 0 when its
// frame is closed.
TEST(MainWindowShell, ProgramExitsWithZeroWhenClosed) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  folder.resize(folder.find_last_of(L'\\'));
  std::wstring command = L"\"" + folder + L"\\Larkspan.exe\"";
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process));
  HWND window = nullptr;
  for (int i = 0; i < 200 && !window; ++i) {
    Sleep(50);
    window = FindWindowW(L"LarkspanForm", nullptr);
  }
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace
