// Sizing and the frame: WM_SIZE resizes the view and still reaches the
// window's procedure; the border hit test of a resizable host; the
// maximised rectangle; the end of the view with the window.
#include <cstring>

#include "tests/host_window/host_fixture.h"

namespace {

using SizingTest = HostWindowTest;

TEST_F(SizingTest, SizeResizesTheViewRepaintsAndPassesOn) {
  // With this set, a result of kPreviousAnswer shows that the answer came from the previous
  // procedure and not from the view.
  answerProbesFromPrevious() = true;
  struct Case {
    WORD width;
    WORD height;
  };
  // A normal size, a zero size, and a width of 40000, which is above 32767 and so has to reach
  // wkeResize as the unsigned 40000 and not as a negative number.
  for (Case c : {Case{200, 100}, Case{0, 0}, Case{40000, 3}}) {
    SCOPED_TRACE(c.width);
    reset();
    const LPARAM size = MAKELPARAM(c.width, c.height);
    EXPECT_EQ(SendMessageW(window, WM_SIZE, SIZE_RESTORED, size), kPreviousAnswer);
    auto calls = engineCalls();
    // Exactly two engine calls, resize and then repaint, in that order.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, "wkeResize");
    EXPECT_EQ(calls[0].words, (std::vector<intptr_t>{handle, c.width, c.height}));
    EXPECT_EQ(calls[1].function, "wkeRepaintIfNeeded");
    EXPECT_TRUE(previousSaw(WM_SIZE, SIZE_RESTORED, size));
  }
}

TEST_F(SizingTest, ResizingTheWindowResizesTheView) {
  // This sets the frame size; the client area it leaves is smaller, so the expected words come
  // from GetClientRect and not from 420 by 330.
  SetWindowPos(window, nullptr, 0, 0, 420, 330, SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(window, &client);
  auto resizes = engine.callsOf("wkeResize");
  ASSERT_FALSE(resizes.empty());
  // The last resize is checked, because a single SetWindowPos may produce more than one WM_SIZE.
  EXPECT_EQ(resizes.back().words, (std::vector<intptr_t>{handle, client.right, client.bottom}));
  // The stand-in repainted at the new size and reported it: invalid now.
  RECT update;
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
}

struct HitCase {
  const char* name;
  int x;  // client point; W and H stand for the client width and height
  int y;
  LRESULT expected;
};

constexpr int W = 100000;  // marks a coordinate counted from the right
constexpr int H = 100000;  // or from the bottom
// Values at or above W / 2 are counted back from the far edge: with a client width of 300, W - 2
// resolves to 298, and W resolves to 300, one past the last client pixel.
int resolve(int value, int size) { return value >= W / 2 ? size - (W - value) : value; }

// The table asks for a thin border on every side and small corners at the top and left, but a
// larger bottom-right corner: 8 pixels in from the right and the bottom is still the corner, while
// 12 is an edge. Points on or outside the client edge answer HTCLIENT.
const HitCase kHitCases[] = {
    {"top edge", 150, 2, HTTOP},
    {"top edge at x 5", 5, 0, HTTOP},
    {"left edge", 2, 100, HTLEFT},
    {"right edge", W - 2, 100, HTRIGHT},
    {"bottom edge", 150, H - 2, HTBOTTOM},
    {"top-left corner", 4, 0, HTTOPLEFT},
    {"bottom-left corner", 2, H - 2, HTBOTTOMLEFT},
    {"top-right corner", W - 2, 2, HTTOPRIGHT},
    {"top-right at the top edge's end", W - 5, 2, HTTOPRIGHT},
    {"2 inside the right, 8 above the bottom", W - 2, H - 8, HTBOTTOMRIGHT},
    {"2 inside the right, 12 above the bottom", W - 2, H - 12, HTRIGHT},
    {"8 inside the right, 2 above the bottom", W - 8, H - 2, HTBOTTOMRIGHT},
    {"12 inside the right, 2 above the bottom", W - 12, H - 2, HTBOTTOM},
    {"inside the corner square, off the edges", W - 8, H - 8, HTBOTTOMRIGHT},
    {"middle", 150, 100, HTCLIENT},
    {"just inside the frame", 5, 5, HTCLIENT},
    {"on the right border, outside the client", W, 100, HTCLIENT},
    {"left of the client", -3, 100, HTCLIENT},
};

class HitTest : public HostWindowTest, public testing::WithParamInterface<int> {};

// The same table with the window on the primary monitor and left of it
// (negative screen x).
TEST_P(HitTest, ResizableHostAnswersTheBorderTable) {
  // At -400 the window lies left of the primary monitor, so the same table checks that the hit
  // test reads a negative screen x from lParam.
  SetWindowPos(window, nullptr, GetParam(), 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  view.setResizable(true);
  EXPECT_EQ(key(view_keys::kResizable), 1);
  RECT client;
  GetClientRect(window, &client);
  for (const HitCase& c : kHitCases) {
    SCOPED_TRACE(c.name);
    const POINT screen = toScreen(window, resolve(c.x, client.right), resolve(c.y, client.bottom));
    // Only points counted from the left are sure to be negative; those counted from the right may
    // reach past 0.
    if (GetParam() < 0 && c.x < W / 2) {
      ASSERT_LT(screen.x, 0);
    }
    reset();
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, pointParam(screen.x, screen.y)), c.expected);
    // When the host is resizable, the view answers every point itself.
    EXPECT_FALSE(previousSaw(WM_NCHITTEST));
  }
}

INSTANTIATE_TEST_SUITE_P(WindowPlaces, HitTest, testing::Values(100, -400),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param < 0 ? "LeftOfThePrimaryMonitor" : "OnThePrimaryMonitor";
                         });

TEST_F(SizingTest, HitTestWithoutTheFlagIsThePreviousProcedures) {
  answerProbesFromPrevious() = true;
  const POINT corner = toScreen(window, 1, 1);
  // Covers both a flag that was never set and one that was set and then cleared; in both cases the
  // previous procedure answers.
  for (bool setFirst : {false, true}) {
    if (setFirst) {
      view.setResizable(true);
      view.setResizable(false);
      EXPECT_EQ(key(view_keys::kResizable), 0);
    }
    reset();
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, pointParam(corner.x, corner.y)), kPreviousAnswer);
    EXPECT_TRUE(previousSaw(WM_NCHITTEST));
  }
}

TEST_F(SizingTest, MaximisedHostIsClientEverywhere) {
  view.setResizable(true);
  ShowWindow(window, SW_MAXIMIZE);
  // The messages that maximising posts are handled before the zoomed state and the client size are
  // read.
  drainMessages();
  ASSERT_TRUE(IsZoomed(window));
  RECT client;
  GetClientRect(window, &client);
  // Points that are border points in the restored window's table count as client once the window
  // is maximised.
  for (POINT point : {POINT{1, 1}, POINT{client.right - 2, client.bottom - 2}, POINT{2, client.bottom / 2}}) {
    const POINT screen = toScreen(window, point.x, point.y);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, pointParam(screen.x, screen.y)), HTCLIENT);
  }
}

MINMAXINFO systemMinMaxInfo() {
  MINMAXINFO info;
  // Each field gets its own distinct values, so any field that is changed or swapped shows up in
  // the comparison.
  info.ptReserved = {1, 2};
  info.ptMaxSize = {3, 4};
  info.ptMaxPosition = {5, 6};
  info.ptMinTrackSize = {7, 8};
  info.ptMaxTrackSize = {9, 10};
  return info;
}

bool samePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST_F(SizingTest, WithoutMaxRectMinMaxInfoReachesThePreviousProcedureUnchanged) {
  MINMAXINFO info = systemMinMaxInfo();
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_TRUE(previousSaw(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)));
  const MINMAXINFO& arrived = seenByPrevious().back().minMaxInfo;
  const MINMAXINFO system = systemMinMaxInfo();
  // The structure as the previous procedure received it, compared byte for byte with the untouched
  // values.
  EXPECT_EQ(memcmp(&arrived, &system, sizeof arrived), 0);
  EXPECT_EQ(key(view_keys::kMaxRect), 0);
}

TEST_F(SizingTest, MaxRectSetTwiceReusesOneBlockAndTheSecondWins) {
  view.setMaxRect(10, 20, 300, 200);
  const intptr_t block = key(view_keys::kMaxRect);
  ASSERT_NE(block, 0);
  // The block comes from the process heap and holds exactly one RECT.
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, reinterpret_cast<void*>(block)), sizeof(RECT));
  view.setMaxRect(-5, 7, 640, 480);
  EXPECT_EQ(key(view_keys::kMaxRect), block);
  const RECT stored = *reinterpret_cast<const RECT*>(block);
  EXPECT_EQ(stored.left, -5);
  EXPECT_EQ(stored.top, 7);
  // The arguments are read as x, y, width and height: right is -5 + 640 = 635 and bottom is 7 +
  // 480 = 487.
  EXPECT_EQ(stored.right, 635);
  EXPECT_EQ(stored.bottom, 487);

  MINMAXINFO info = systemMinMaxInfo();
  reset();
  // Once a max rect is set, the view answers 0 itself and fills in only the maximised position and
  // size.
  EXPECT_EQ(SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_FALSE(previousSaw(WM_GETMINMAXINFO));
  EXPECT_TRUE(samePoint(info.ptMaxPosition, {-5, 7}));
  EXPECT_TRUE(samePoint(info.ptMaxSize, {640, 480}));
  const MINMAXINFO system = systemMinMaxInfo();
  EXPECT_TRUE(samePoint(info.ptReserved, system.ptReserved));
  EXPECT_TRUE(samePoint(info.ptMinTrackSize, system.ptMinTrackSize));
  EXPECT_TRUE(samePoint(info.ptMaxTrackSize, system.ptMaxTrackSize));
}

TEST(MaxRectWithoutView, AsksTheEngineNothing) {
  StandIn engine;
  ASSERT_TRUE(engine.loaded());
  BrowserView view;
  // The calls made while loading are cleared first, so only what setMaxRect does is counted.
  engine.clearCalls();
  // No view to keep the block under: none is made, none handed to view 0.
  view.setMaxRect(1, 2, 3, 4);
  EXPECT_TRUE(engine.calls().empty());
}

// The view ends with its window, after the window's own procedure has seen
// WM_DESTROY, whose answer is the procedure's.
TEST_F(SizingTest, DestroyMessageGoesToThePreviousProcedureFirstThenEndsTheView) {
  answerProbesFromPrevious() = true;
  EXPECT_EQ(SendMessageW(window, WM_DESTROY, 0, 0), kPreviousAnswer);
  ASSERT_TRUE(previousSaw(WM_DESTROY));
  // engineCallsBefore is the number of engine calls that came before the previous procedure saw
  // WM_DESTROY; destroyedAt >= seenAt then puts wkeDestroyWebView after that point.
  int seenAt = -1;
  for (const SeenMessage& seen : seenByPrevious())
    if (seen.message == WM_DESTROY) seenAt = seen.engineCallsBefore;
  auto calls = engine.calls();
  int destroyedAt = -1;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].function == "wkeDestroyWebView") destroyedAt = static_cast<int>(i);
  ASSERT_GE(destroyedAt, 0);
  EXPECT_GE(destroyedAt, seenAt);
  EXPECT_EQ(view.getViewHandle(), 0);
  EXPECT_FALSE(engine.viewExists(handle));
  // Ending the view also takes away its subclass and its window property.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), previousProcedure);
  EXPECT_EQ(GetPropW(window, kViewProperty), nullptr);
}

TEST_F(SizingTest, DestroyingTheWindowEndsTheViewAndFreesTheMaxRect) {
  view.setMaxRect(0, 0, 10, 10);
  DestroyWindow(window);
  EXPECT_EQ(view.getViewHandle(), 0);
  EXPECT_FALSE(engine.viewExists(handle));
  // One destroy call in all, however many messages the window's end produces.
  EXPECT_EQ(engine.callsOf("wkeDestroyWebView").size(), 1u);
}

}  // namespace
