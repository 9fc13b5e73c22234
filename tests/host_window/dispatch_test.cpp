// One table over the messages of the host window's procedure: what reaches
// the engine (arguments exactly), whether the window's previous procedure
// sees the message, and what the procedure answers, with the engine
// answering "handled" and "not handled".
#include "tests/host_window/host_fixture.h"

namespace {

// Positions of the expected words holding this value are skipped by the comparison, so a row can
// list the argument without knowing it.
constexpr intptr_t kAnyWord = 0x7FFFABCD;  // an argument the test cannot know (an address)

// Read together with the test's parameter: a row counts as consumed when it is alwaysConsumed, or
// when it is engineDecides and the engine answered handled. A consumed message must not reach the
// previous procedure.
enum class Fate {
  engineDecides,   // 0 when the engine handled it, else the previous procedure's answer
  alwaysConsumed,  // the answer below, the previous procedure never sees it
  alwaysPassedOn,  // the previous procedure's answer, whatever the engine says
};

// One message with its expected engine call. The test puts the view handle before words, and
// consumedAnswer is read only for alwaysConsumed rows.
struct Row {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* engineFunction;   // null: the engine is not called
  std::vector<intptr_t> words;  // after the view handle
  Fate fate;
  LRESULT consumedAnswer = 0;
};

// The parameter is whether the engine's firing functions answer "handled".
class DispatchTest : public HostWindowTest, public testing::WithParamInterface<bool> {};

// Takes the window because the wheel and context-menu rows carry screen points that toScreen makes
// from the client points (50, 60) and (7, 9). The engine must receive those client points back.
std::vector<Row> rows(HWND window) {
  const POINT wheelAt = toScreen(window, 50, 60);
  const POINT menuAt = toScreen(window, 7, 9);
  const WPARAM allMouseBits = MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON;
  // A key's flag word is the lParam high word kept to KF_REPEAT and KF_EXTENDED, so 0xC14D0001
  // (up, repeat, extended, scan 0x4D) gives 0x4100. Mouse keys keep only MK_LBUTTON through
  // MK_MBUTTON (0x1F), so left plus both X buttons plus 0x8000 gives 0x01. A wheel's low word is
  // masked the same way and its high word is signed, so MK_SHIFT | MK_XBUTTON1 with -120 gives
  // 0x04 and -120.
  return {
      // keys: repeat and extended pass, the scan code, KF_ALTDOWN and KF_UP do not
      {"key down, repeated extended",
       WM_KEYDOWN,
       VK_LEFT,
       (1 << 30) | (1 << 29) | (1 << 24) | (0x4B << 16) | 1,
       "wkeFireKeyDownEvent",
       {VK_LEFT, 0x4100, 0},
       Fate::engineDecides},
      {"key down, first press",
       WM_KEYDOWN,
       'A',
       (0x1E << 16) | 1,
       "wkeFireKeyDownEvent",
       {'A', 0, 0},
       Fate::engineDecides},
      {"key up, extended",
       WM_KEYUP,
       VK_RIGHT,
       static_cast<LPARAM>(0xC14D0001u),
       "wkeFireKeyUpEvent",
       {VK_RIGHT, 0x4100, 0},
       Fate::engineDecides},
      {"char", WM_CHAR, 'x', (0x2D << 16) | 1, "wkeFireKeyPressEvent", {'x', 0, 0}, Fate::engineDecides},
      {"char, repeated Chinese",
       WM_CHAR,
       0x4E2D,
       (1 << 30) | 1,
       "wkeFireKeyPressEvent",
       {0x4E2D, 0x4000, 0},
       Fate::engineDecides},
      {"system key down", WM_SYSKEYDOWN, VK_F10, (1 << 29) | 1, nullptr, {}, Fate::alwaysPassedOn},
      {"system key up", WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0000001u), nullptr, {}, Fate::alwaysPassedOn},
      {"system char", WM_SYSCHAR, 'f', (1 << 29) | 1, nullptr, {}, Fate::alwaysPassedOn},

      // mouse: the five bits pass, the X buttons and anything else do not
      {"move, X buttons held",
       WM_MOUSEMOVE,
       MK_LBUTTON | MK_XBUTTON1 | MK_XBUTTON2 | 0x8000,
       pointParam(40, 30),
       "wkeFireMouseEvent",
       {WM_MOUSEMOVE, 40, 30, MK_LBUTTON},
       Fate::engineDecides},
      {"move, negative point",
       WM_MOUSEMOVE,
       MK_LBUTTON | MK_CONTROL,
       pointParam(-30, -7),
       "wkeFireMouseEvent",
       {WM_MOUSEMOVE, -30, -7, 0x09},
       Fate::engineDecides},
      {"move, every bit",
       WM_MOUSEMOVE,
       allMouseBits,
       pointParam(1, 2),
       "wkeFireMouseEvent",
       {WM_MOUSEMOVE, 1, 2, 0x1F},
       Fate::engineDecides},
      {"left down",
       WM_LBUTTONDOWN,
       MK_LBUTTON | MK_SHIFT,
       pointParam(10, 20),
       "wkeFireMouseEvent",
       {WM_LBUTTONDOWN, 10, 20, 0x05},
       Fate::engineDecides},
      {"left up",
       WM_LBUTTONUP,
       MK_SHIFT,
       pointParam(10, 21),
       "wkeFireMouseEvent",
       {WM_LBUTTONUP, 10, 21, 0x04},
       Fate::engineDecides},
      {"left double-click",
       WM_LBUTTONDBLCLK,
       MK_LBUTTON,
       pointParam(11, 22),
       "wkeFireMouseEvent",
       {WM_LBUTTONDBLCLK, 11, 22, 0x01},
       Fate::engineDecides},
      {"right down",
       WM_RBUTTONDOWN,
       MK_RBUTTON | MK_MBUTTON,
       pointParam(300, 200),
       "wkeFireMouseEvent",
       {WM_RBUTTONDOWN, 300, 200, 0x12},
       Fate::engineDecides},
      {"right up",
       WM_RBUTTONUP,
       0,
       pointParam(301, 201),
       "wkeFireMouseEvent",
       {WM_RBUTTONUP, 301, 201, 0},
       Fate::engineDecides},
      {"right double-click",
       WM_RBUTTONDBLCLK,
       MK_RBUTTON,
       pointParam(3, 4),
       "wkeFireMouseEvent",
       {WM_RBUTTONDBLCLK, 3, 4, 0x02},
       Fate::engineDecides},
      {"middle down",
       WM_MBUTTONDOWN,
       MK_MBUTTON,
       pointParam(5, 6),
       "wkeFireMouseEvent",
       {WM_MBUTTONDOWN, 5, 6, 0x10},
       Fate::engineDecides},
      {"middle up",
       WM_MBUTTONUP,
       MK_CONTROL,
       pointParam(5, 7),
       "wkeFireMouseEvent",
       {WM_MBUTTONUP, 5, 7, 0x08},
       Fate::engineDecides},
      {"middle double-click",
       WM_MBUTTONDBLCLK,
       MK_MBUTTON,
       pointParam(5, 8),
       "wkeFireMouseEvent",
       {WM_MBUTTONDBLCLK, 5, 8, 0x10},
       Fate::engineDecides},
      {"X button down",
       WM_XBUTTONDOWN,
       MAKEWPARAM(MK_XBUTTON1, XBUTTON1),
       pointParam(5, 9),
       nullptr,
       {},
       Fate::alwaysPassedOn},
      {"horizontal wheel",
       WM_MOUSEHWHEEL,
       MAKEWPARAM(0, 120),
       pointParam(wheelAt.x, wheelAt.y),
       nullptr,
       {},
       Fate::alwaysPassedOn},

      // wheel: screen point converted, signed distance unscaled
      {"wheel away",
       WM_MOUSEWHEEL,
       MAKEWPARAM(MK_CONTROL, 120),
       pointParam(wheelAt.x, wheelAt.y),
       "wkeFireMouseWheelEvent",
       {50, 60, 120, 0x08},
       Fate::engineDecides},
      {"wheel towards, X button",
       WM_MOUSEWHEEL,
       MAKEWPARAM(MK_SHIFT | MK_XBUTTON1, static_cast<WORD>(-120)),
       pointParam(wheelAt.x, wheelAt.y),
       "wkeFireMouseWheelEvent",
       {50, 60, -120, 0x04},
       Fate::engineDecides},
      {"wheel, three notches",
       WM_MOUSEWHEEL,
       MAKEWPARAM(0, 360),
       pointParam(wheelAt.x, wheelAt.y),
       "wkeFireMouseWheelEvent",
       {50, 60, 360, 0},
       Fate::engineDecides},

      // context menu: keyboard point unconverted, mouse point converted;
      // no key held, so the flag word is 0
      {"context menu, keyboard",
       WM_CONTEXTMENU,
       reinterpret_cast<WPARAM>(window),
       pointParam(-1, -1),
       "wkeFireContextMenuEvent",
       {-1, -1, 0},
       Fate::engineDecides},
      {"context menu, mouse",
       WM_CONTEXTMENU,
       reinterpret_cast<WPARAM>(window),
       pointParam(menuAt.x, menuAt.y),
       "wkeFireContextMenuEvent",
       {7, 9, 0},
       Fate::engineDecides},

      // cursor: the message's own words are not passed
      {"set cursor",
       WM_SETCURSOR,
       reinterpret_cast<WPARAM>(window),
       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
       "wkeFireWindowsMessage",
       {reinterpret_cast<intptr_t>(window), WM_SETCURSOR, 0, 0, kAnyWord},
       Fate::engineDecides},

      // focus: always consumed
      {"set focus", WM_SETFOCUS, 0, 0, "wkeSetFocus", {}, Fate::alwaysConsumed, 0},
      {"kill focus", WM_KILLFOCUS, 0, 0, "wkeKillFocus", {}, Fate::alwaysConsumed, 0},

      // painting and the frame
      {"erase background", WM_ERASEBKGND, 0, 0, nullptr, {}, Fate::alwaysConsumed, 1},
      {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100), "wkeResize", {200, 100}, Fate::alwaysPassedOn},
      {"hit test, not resizable", WM_NCHITTEST, 0, pointParam(wheelAt.x, wheelAt.y), nullptr, {}, Fate::alwaysPassedOn},
      {"composition start", WM_IME_STARTCOMPOSITION, 0, 0, "wkeGetCaretRect", {}, Fate::alwaysPassedOn},
      {"a message of the window's own", WM_USER, 1, 2, nullptr, {}, Fate::alwaysPassedOn},
  };
}

TEST_P(DispatchTest, EachMessageReachesTheEngineAndThePreviousProcedureAsItShould) {
  const bool handled = GetParam();
  // Junk above the low byte: only the low byte says "handled".
  const intptr_t answer = handled ? 0x7701 : 0x7700;
  for (const char* function : {"wkeFireKeyDownEvent", "wkeFireKeyUpEvent", "wkeFireKeyPressEvent", "wkeFireMouseEvent",
                               "wkeFireContextMenuEvent", "wkeFireMouseWheelEvent", "wkeFireWindowsMessage"})
    engine.setResult(function, answer);
  BYTE noKeys[256] = {};
  SetKeyboardState(noKeys);
  answerProbesFromPrevious() = true;

  for (const Row& row : rows(window)) {
    SCOPED_TRACE(row.name);
    // The window gets focus and its queue is drained before reset. That way the focus change and
    // anything still pending are dealt with before the row's message is sent.
    SetFocus(window);
    drainMessages();
    reset();

    const LRESULT result = SendMessageW(window, row.message, row.wParam, row.lParam);
    const std::vector<StandInCall> calls = engineCalls();
    // Released after every row so no mouse capture carries over into the next one.
    ReleaseCapture();

    // What reached the engine.
    if (row.engineFunction == nullptr) {
      // Rows with no engine function allow other engine calls, but none whose name begins with
      // "wkeFire"; rfind from position 0 is a prefix test.
      for (const StandInCall& call : calls) EXPECT_NE(call.function.rfind("wkeFire", 0), 0u) << call.function;
    } else {
      std::vector<StandInCall> matching;
      for (const StandInCall& call : calls)
        if (call.function == row.engineFunction) matching.push_back(call);
      // The row's function must be called exactly once for the message.
      ASSERT_EQ(matching.size(), 1u);
      std::vector<intptr_t> expected = {handle};
      expected.insert(expected.end(), row.words.begin(), row.words.end());
      std::vector<intptr_t> actual = matching[0].words;
      // Argument counts must match exactly, then every expected word other than kAnyWord must
      // match. For WM_SETCURSOR, only the last word, the result slot, is skipped.
      ASSERT_EQ(actual.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != kAnyWord) {
          EXPECT_EQ(actual[i], expected[i]) << "argument " << i;
        }
      }
      // The only engine call apart from what WM_SIZE repaints.
      for (const StandInCall& call : calls)
        if (call.function != row.engineFunction && call.function != "wkeRepaintIfNeeded")
          ADD_FAILURE() << "also called " << call.function;
    }

    // Who answered.
    const bool consumed = row.fate == Fate::alwaysConsumed || (row.fate == Fate::engineDecides && handled);
    EXPECT_EQ(previousSaw(row.message, row.wParam, row.lParam), !consumed);
    if (row.fate == Fate::alwaysConsumed)
      EXPECT_EQ(result, row.consumedAnswer);
    else
      EXPECT_EQ(result, consumed ? 0 : kPreviousAnswer);
  }
}

// Runs the whole table twice, naming the cases Handled and NotHandled.
INSTANTIATE_TEST_SUITE_P(EngineAnswers, DispatchTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Handled" : "NotHandled";
                         });

// With the engine answering 1, WM_SETCURSOR returns 0. wkeFireWindowsMessage gets a sixth word, a
// nonzero result slot, and the call's recorded text shows the slot held 0 when the engine was
// called.
TEST_F(HostWindowTest, CursorSlotStartsAtZeroAndHandledCursorIsTheEngines) {
  engine.setResult("wkeFireWindowsMessage", 1);
  EXPECT_EQ(SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, 0)), 0);
  auto calls = engine.callsOf("wkeFireWindowsMessage");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].words[5], 0) << "a result slot is passed";
  EXPECT_EQ(calls[0].text, "slot 0");
  engine.clearResult("wkeFireWindowsMessage");
}

// The context menu's flag word: the buttons and modifiers held right now.
TEST_F(HostWindowTest, ContextMenuFlagsAreTheKeysHeldNow) {
  // The keyboard state holds Control, the right button, Alt and X button 1. Only MK_CONTROL |
  // MK_RBUTTON (0x0A) is expected, and the (-1, -1) keyboard point passes unconverted.
  engine.setResult("wkeFireContextMenuEvent", 1);
  BYTE keys[256] = {};
  keys[VK_CONTROL] = 0x80;
  keys[VK_RBUTTON] = 0x80;
  keys[VK_MENU] = 0x80;      // not a bit of the flag word
  keys[VK_XBUTTON1] = 0x80;  // nor this
  SetKeyboardState(keys);
  SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), pointParam(-1, -1));
  // Cleared before the checks below, so a failed ASSERT cannot leave these keys set for later
  // code.
  BYTE noKeys[256] = {};
  SetKeyboardState(noKeys);
  auto calls = engine.callsOf("wkeFireContextMenuEvent");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].words, (std::vector<intptr_t>{handle, -1, -1, MK_CONTROL | MK_RBUTTON}));
  engine.clearResult("wkeFireContextMenuEvent");
}

}  // namespace
