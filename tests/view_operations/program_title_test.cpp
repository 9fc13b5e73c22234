// The whole program in this process with the stand-in engine: the start-up
// settings reach the engine before the page loads, and the page title
// becomes the main window's caption.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "app/globals.h"
#include "forms/form.h"
#include "app/program_main.h"
#include "forms/runtime.h"
#include "tests/standin/standin_client.h"
#include "webview/browser_view.h"

namespace {

std::function<void()> during;
void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  during();
}

// Runs the program; `act` runs on its main window from inside its message
// loop, and the window is closed afterwards.
int runProgram(std::function<void(HWND)> act) {
  during = [act] {
    HWND window = forms::Form::activeProgramWindow();
    if (window == nullptr) {
      PostQuitMessage(99);
      return;
    }
    act(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  };
  SetTimer(nullptr, 0, 50, onTimer);
  int result = programMain();
  forms::runExitRoutines();
  return result;
}

std::wstring caption(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

intptr_t makeEngineString(const wchar_t* text) {
  using MakeString = intptr_t (*)(const wchar_t*);
  return reinterpret_cast<MakeString>(GetProcAddress(GetModuleHandleW(L"node.dll"), "standinMakeString"))(text);
}

TEST(ProgramTitle, CaptionFollowsThePageTitle) {
  StandIn engine;
  ASSERT_TRUE(engine.loaded());
  std::wstring loaded, outside936, nullTitle;
  const int result = runProgram([&](HWND handle) {
    loaded = caption(handle);
    const EngineView view = theBrowserView->getViewHandle();
    // A Thai letter is outside code page 936: its default character shows.
    engine.fire(view, "wkeOnTitleChanged", {makeEngineString(L"Lark\u0E01span")});
    outside936 = caption(handle);
    engine.fire(view, "wkeOnTitleChanged", {0});  // the engine has no text for it
    nullTitle = caption(handle);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(loaded, L"Larkspan");
  EXPECT_EQ(outside936, L"Lark?span");
  EXPECT_EQ(nullTitle, L"");
}

TEST(ProgramTitle, StartUpAppliesTheViewSettingsBeforeTheTitleHandlerAndThePage) {
  StandIn engine;
  ASSERT_TRUE(engine.loaded());
  engine.clearCalls();
  runProgram([](HWND) {});

  const std::vector<std::string> wanted = {"wkeResize",          "wkeSetNavigationToNewWindowEnable",
                                           "wkeSetTouchEnabled", "wkeSetDeviceParameter",
                                           "wkeOnTitleChanged",  "wkeSetFileSystem",
                                           "wkeLoadFileW"};
  // The first call of each, in this order.
  const std::vector<StandInCall> calls = engine.calls();
  std::vector<StandInCall> seen;
  size_t previous = 0;
  for (const std::string& name : wanted) {
    size_t at = 0;
    while (at < calls.size() && calls[at].function != name) ++at;
    ASSERT_LT(at, calls.size()) << name;
    if (!seen.empty()) {
      EXPECT_GT(at, previous) << name;
    }
    previous = at;
    seen.push_back(calls[at]);
  }
  const intptr_t view = seen[0].words[0];
  EXPECT_EQ(seen[1].words, (std::vector<intptr_t>{view, 0}));
  EXPECT_EQ(seen[2].words, (std::vector<intptr_t>{view, 1}));
  ASSERT_EQ(seen[3].words.size(), 5u);
  EXPECT_EQ(seen[3].text, "navigator.platform=Linux");
  EXPECT_EQ(seen[3].words[3], 0);  // int value
  EXPECT_EQ(seen[3].words[4], 0);  // float value 0.0
  EXPECT_EQ(seen[6].text, "file:\\\\index.html");
}

}  // namespace
