// Focus and capture around the mouse buttons: a press takes the focus (only
// when the host lacks it) before the capture, a release gives the capture
// back, double-clicks and moves touch neither, and a drag that leaves the
// window keeps reporting, with negative points, until the release.
#include <cstdio>

#include "tests/host_window/host_fixture.h"

namespace {

std::string focusAndCapture(HWND focus, HWND capture) {
  char text[64];
  std::snprintf(text, sizeof text, "focus %llx capture %llx",
                static_cast<unsigned long long>(reinterpret_cast<intptr_t>(focus)),
                static_cast<unsigned long long>(reinterpret_cast<intptr_t>(capture)));
  return text;
}

class FocusCaptureTest : public HostWindowTest {
 protected:
  void SetUp() override {
    HostWindowTest::SetUp();
    other = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 80, 200, 100, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    engine.setResult("wkeFireMouseEvent", 1);
  }
  void TearDown() override {
    engine.clearResult("wkeFireMouseEvent");
    ReleaseCapture();
    DestroyWindow(other);
    HostWindowTest::TearDown();
  }
  // The engine calls that tell focus and capture apart.
  std::vector<StandInCall> focusAndMouseCalls() const {
    std::vector<StandInCall> result;
    for (const StandInCall& call : engineCalls())
      if (call.function == "wkeSetFocus" || call.function == "wkeKillFocus" || call.function == "wkeFireMouseEvent")
        result.push_back(call);
    return result;
  }
  HWND other = nullptr;
};

TEST_F(FocusCaptureTest, PressTakesTheFocusBeforeTheCaptureOnlyWhenTheHostLacksIt) {
  for (UINT press : {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN}) {
    SCOPED_TRACE(press);
    SetFocus(other);
    ASSERT_EQ(GetFocus(), other);
    drainMessages();
    reset();

    SendMessageW(window, press, 0, pointParam(10, 10));
    auto calls = focusAndMouseCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, "wkeSetFocus");
    EXPECT_EQ(calls[0].text, focusAndCapture(window, nullptr)) << "focus taken, capture not yet";
    EXPECT_EQ(calls[1].function, "wkeFireMouseEvent");
    EXPECT_EQ(calls[1].text, focusAndCapture(window, window)) << "both held when the press arrives";
    EXPECT_FALSE(previousSaw(WM_SETFOCUS)) << "WM_SETFOCUS is the view's";

    // A second press with the focus already there sets it no more.
    ReleaseCapture();
    drainMessages();
    reset();
    SendMessageW(window, press, 0, pointParam(11, 11));
    calls = focusAndMouseCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "wkeFireMouseEvent");
    EXPECT_EQ(calls[0].text, focusAndCapture(window, window));
    ReleaseCapture();
  }
}

TEST_F(FocusCaptureTest, ReleaseGivesTheCaptureBack) {
  for (auto [press, release] : {std::pair{WM_LBUTTONDOWN, WM_LBUTTONUP}, std::pair{WM_MBUTTONDOWN, WM_MBUTTONUP},
                                std::pair{WM_RBUTTONDOWN, WM_RBUTTONUP}}) {
    SCOPED_TRACE(press);
    SendMessageW(window, press, 0, pointParam(10, 10));
    ASSERT_EQ(GetCapture(), window);
    SendMessageW(window, release, 0, pointParam(10, 10));
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(FocusCaptureTest, DoubleClicksAndMovesTouchNeitherFocusNorCapture) {
  SetFocus(other);
  drainMessages();
  reset();
  for (UINT message : {WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MOUSEMOVE}) {
    SCOPED_TRACE(message);
    SendMessageW(window, message, 0, pointParam(12, 12));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), other);
  }
  auto calls = focusAndMouseCalls();
  ASSERT_EQ(calls.size(), 4u);
  for (const StandInCall& call : calls) {
    EXPECT_EQ(call.function, "wkeFireMouseEvent");
    EXPECT_EQ(call.text, focusAndCapture(other, nullptr));
  }
}

TEST_F(FocusCaptureTest, DragLeftOfTheWindowHandsNegativePointsUntilTheRelease) {
  SetFocus(window);
  drainMessages();
  reset();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(5, 40));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, pointParam(-1, 41));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, pointParam(-250, -3));
  EXPECT_EQ(GetCapture(), window);
  SendMessageW(window, WM_LBUTTONUP, 0, pointParam(-251, -4));
  EXPECT_EQ(GetCapture(), nullptr);

  std::vector<std::vector<intptr_t>> words;
  for (const StandInCall& call : engine.callsOf("wkeFireMouseEvent")) words.push_back(call.words);
  EXPECT_EQ(words, (std::vector<std::vector<intptr_t>>{{handle, WM_LBUTTONDOWN, 5, 40, MK_LBUTTON},
                                                       {handle, WM_MOUSEMOVE, -1, 41, MK_LBUTTON},
                                                       {handle, WM_MOUSEMOVE, -250, -3, MK_LBUTTON},
                                                       {handle, WM_LBUTTONUP, -251, -4, 0}}));
}

// A real press, through the queue: the system's own messages take the same road.
TEST_F(FocusCaptureTest, PostedPressAndReleaseReachTheEngine) {
  SetFocus(other);
  drainMessages();
  reset();
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(30, 31));
  PostMessageW(window, WM_LBUTTONUP, 0, pointParam(30, 31));
  drainMessages();
  std::vector<std::string> names;
  for (const StandInCall& call : focusAndMouseCalls()) names.push_back(call.function);
  EXPECT_EQ(names, (std::vector<std::string>{"wkeSetFocus", "wkeFireMouseEvent", "wkeFireMouseEvent"}));
  EXPECT_EQ(GetFocus(), window);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

namespace {

// Runs the queue until `done` or two seconds pass: input from the X server
// arrives on its own time.
template <typename Done>
bool pumpUntil(Done done) {
  const DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < 2000) {
    drainMessages();
    Sleep(10);
  }
  return done();
}

// A click made by the system (SendInput), not a message made by the test:
// the cursor question, the press and the release arrive in client
// coordinates, and the click ends with the focus on the host and no capture.
TEST_F(FocusCaptureTest, RealClickReachesTheEngineInClientCoordinates) {
  engine.setResult("wkeFireWindowsMessage", 1);
  SetForegroundWindow(other);
  SetFocus(other);
  const POINT at = toScreen(window, 50, 60);
  SetCursorPos(at.x, at.y);
  SetForegroundWindow(window);
  drainMessages();
  reset();

  INPUT clicks[2] = {};
  clicks[0].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].type = INPUT_MOUSE;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, clicks, sizeof(INPUT)), 2u);
  auto pressAndRelease = [&] {
    int seen = 0;
    for (const StandInCall& call : engine.callsOf("wkeFireMouseEvent"))
      if (call.words[1] == WM_LBUTTONDOWN || call.words[1] == WM_LBUTTONUP) ++seen;
    return seen == 2;
  };
  ASSERT_TRUE(pumpUntil(pressAndRelease));

  std::vector<std::vector<intptr_t>> buttons;
  for (const StandInCall& call : engine.callsOf("wkeFireMouseEvent"))
    if (call.words[1] != WM_MOUSEMOVE) buttons.push_back(call.words);
  EXPECT_EQ(buttons, (std::vector<std::vector<intptr_t>>{{handle, WM_LBUTTONDOWN, 50, 60, MK_LBUTTON},
                                                         {handle, WM_LBUTTONUP, 50, 60, 0}}));
  EXPECT_FALSE(engine.callsOf("wkeFireWindowsMessage").empty()) << "the cursor is the engine's";
  EXPECT_EQ(GetFocus(), window);
  EXPECT_EQ(GetCapture(), nullptr);
  engine.clearResult("wkeFireWindowsMessage");
}

}  // namespace
