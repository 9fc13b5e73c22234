// Engine start and stop, and the Tab-key message hook.
#include "forms/message_filters.h"
#include "tests/webview/view_fixture.h"

namespace {

// Start queries the engine, initialises it and installs the Tab hook. A second start while the
// engine is running does neither again. Stop queries, finalises and removes the hook, and a second
// stop only queries.
TEST_F(ViewTest, StartInitialisesAndHooksOnceStopUndoesBoth) {
  engine.clearCalls();
  startEngine(false);
  EXPECT_EQ(calls(), (std::vector<std::string>{"wkeIsInitialize", "wkeInitialize"}));
  EXPECT_TRUE(engine.initialised());
  HHOOK hook = tabKeyHookHandle();
  EXPECT_NE(hook, nullptr);

  startEngine(false);
  EXPECT_EQ(tabKeyHookHandle(), hook);
  EXPECT_EQ(engine.callsOf("wkeInitialize").size(), 1u);

  engine.clearCalls();
  stopEngine();
  EXPECT_EQ(calls(), (std::vector<std::string>{"wkeIsInitialize", "wkeFinalize"}));
  EXPECT_EQ(tabKeyHookHandle(), nullptr);
  EXPECT_FALSE(engine.initialised());

  engine.clearCalls();
  stopEngine();
  EXPECT_EQ(calls(), (std::vector<std::string>{"wkeIsInitialize"}));
}

TEST_F(ViewTest, StartWithSettingsHandsTheEngineItsSettingsRecord) {
  startEngine(true);
  const auto started = engine.callsOf("wkeInitializeEx");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].text, "mask=4");
  EXPECT_TRUE(engine.callsOf("wkeInitialize").empty());
}

// When the engine was started elsewhere, start only queries. The hook is installed only by the
// start that initialises the engine.
TEST_F(ViewTest, StartWhenTheEngineRunsAlreadyInstallsNoHook) {
  wkeInitialize();
  engine.clearCalls();
  startEngine(false);
  EXPECT_EQ(calls(), (std::vector<std::string>{"wkeIsInitialize"}));
  EXPECT_EQ(tabKeyHookHandle(), nullptr);
}

// Takes one message from the queue as a message loop would, without
// dispatching it: whatever reached the window came through the hook.
void takeFromQueue(HWND window) {
  // Loops until the window's queue is empty, so no earlier message is left over for the next case.
  MSG message;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
  }
}

TEST_F(ViewTest, TabKeyDownIsDispatchedFromTheQueueOtherMessagesOnlyPass) {
  startEngine(false);
  ASSERT_NE(tabKeyHookHandle(), nullptr);

  struct Posted {
    UINT message;
    WPARAM key;
    bool dispatchedByHook;
  };
  // Only a Tab key-down is dispatched by the hook. The key-up, other keys and the Tab character
  // are removed without reaching the window.
  const Posted cases[] = {
      {WM_KEYDOWN, VK_TAB, true},
      {WM_KEYUP, VK_TAB, false},
      {WM_KEYDOWN, 'A', false},
      {WM_CHAR, '\t', false},
  };
  for (const Posted& c : cases) {
    receivedMessages().clear();
    PostMessageW(window, c.message, c.key, 1);
    takeFromQueue(window);
    bool reached = false;
    for (const ReceivedMessage& m : receivedMessages())
      reached = reached || (m.message == c.message && m.wParam == c.key);
    EXPECT_EQ(reached, c.dispatchedByHook) << "message " << c.message << " key " << c.key;
  }

  // Looking at a Tab without taking it dispatches nothing.
  receivedMessages().clear();
  PostMessageW(window, WM_KEYDOWN, VK_TAB, 1);
  MSG message;
  // Peeking without removal does not trigger the hook, so nothing is dispatched until the message
  // is taken.
  PeekMessageW(&message, window, 0, 0, PM_NOREMOVE);
  EXPECT_FALSE(received(window, WM_KEYDOWN));
  takeFromQueue(window);
  EXPECT_TRUE(received(window, WM_KEYDOWN));
}

}  // namespace

namespace {

// The filter stops a Tab key-down only while the hook is installed: false before start and again
// after stop.
TEST_F(ViewTest, TabFilterIsInPlaceExactlyWhileTheHookIs) {
  const MSG tab = {.hwnd = window, .message = WM_KEYDOWN, .wParam = VK_TAB, .lParam = 1};
  EXPECT_FALSE(forms::filterMessage(tab, false));
  startEngine(false);
  ASSERT_NE(tabKeyHookHandle(), nullptr);
  EXPECT_TRUE(forms::filterMessage(tab, false));
  stopEngine();
  EXPECT_FALSE(forms::filterMessage(tab, false));
}

TEST_F(ViewTest, TabFilterStopsOnlyATabKeyDownTheHookHasActedOn) {
  // Focuses the fixture's window. The desktop window serves as a window that does not have the
  // focus.
  SetFocus(window);
  const HWND focus = GetFocus();
  ASSERT_NE(focus, nullptr);
  const HWND elsewhere = GetDesktopWindow();
  struct Case {
    const char* what;
    UINT message;
    WPARAM key;
    bool dialog;
    HWND to;
    bool acted;
  };
  // Outside a dialog, any Tab key-down counts as acted on, whatever its target. In a dialog, it
  // counts only when the message's window is not the focused one. Other keys, key-ups and
  // characters never count.
  const Case cases[] = {
      {"Tab down in a window showing the page", WM_KEYDOWN, VK_TAB, false, focus, true},
      {"... whatever has the focus", WM_KEYDOWN, VK_TAB, false, elsewhere, true},
      {"Tab up", WM_KEYUP, VK_TAB, false, focus, false},
      {"another key down", WM_KEYDOWN, 'A', false, focus, false},
      {"the Tab character", WM_CHAR, '\t', false, focus, false},
      {"Tab down in a dialog, its window still focused", WM_KEYDOWN, VK_TAB, true, focus, false},
      {"Tab down in a dialog, the focus moved on", WM_KEYDOWN, VK_TAB, true, elsewhere, true},
      {"another key down in a dialog, the focus moved on", WM_KEYDOWN, 'A', true, elsewhere, false},
  };
  for (const Case& c : cases) {
    const MSG message = {.hwnd = c.to, .message = c.message, .wParam = c.key, .lParam = 1};
    EXPECT_EQ(tabKeyDispatchedByHook(message, c.dialog), c.acted) << c.what;
  }
}

}  // namespace
