// Painting: WM_PAINT copies the invalid part of the view's surface into the
// window, the engine's reports invalidate exactly their area with erase, the
// background is never erased, and the copy rectangle is the paint rectangle
// cut to the client rectangle.
#include "tests/host_window/host_fixture.h"
#include "webview/host_paint.h"

namespace {

// The pixels of `area` of a device context, read through a 32-bit DIB.
std::vector<uint32_t> pixelsOf(HDC source, const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 of `bits` is the top row of the area and
  // pixel (x, y) sits at index y * width + x, the layout that the loop in the first test relies
  // on.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
  // The BitBlt may still be queued; GdiFlush makes sure it has written into `bits` before they are
  // copied out.
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + width * height);
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;  // a window keeps no alpha
  // The DIB is swapped back out of the memory DC before it is deleted, because a bitmap still
  // selected into a DC should not be deleted.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

// Reads through the window's own DC, so `area` is in client coordinates.
std::vector<uint32_t> windowPixels(HWND window, const RECT& area) {
  HDC dc = GetDC(window);
  std::vector<uint32_t> pixels = pixelsOf(dc, area);
  ReleaseDC(window, dc);
  return pixels;
}

// Records what the window's procedure (the view's) is asked and answers,
// from above it.
std::vector<std::pair<UINT, LRESULT>>& spied() {
  // A function-local static, because spyProcedure is a plain callback with nowhere else to keep
  // its record; the test clears it before installing the spy.
  static std::vector<std::pair<UINT, LRESULT>> messages;
  return messages;
}
LRESULT CALLBACK spyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The view's procedure runs first, so the recorded result is its real answer, which is also
  // passed back unchanged.
  LRESULT result = CallWindowProcW(hostWindowProc, window, message, wParam, lParam);
  spied().push_back({message, result});
  return result;
}

using PaintTest = HostWindowTest;

TEST_F(PaintTest, InvalidAreaShowsTheSurfaceAndTheRestStays) {
  RECT client;
  GetClientRect(window, &client);
  // Taken before the pattern is painted, so the later snapshot can show which pixels the paint
  // touched.
  const std::vector<uint32_t> before = windowPixels(window, client);
  ASSERT_TRUE(paintPattern());
  const RECT area = {40, 30, 140, 90};

  InvalidateRect(window, &area, TRUE);
  // UpdateWindow sends WM_PAINT at once when the region is not empty, so the pixels can be read
  // straight after.
  UpdateWindow(window);

  HDC surface = wkeGetViewDC(handle);
  EXPECT_EQ(windowPixels(window, area), pixelsOf(surface, area));
  const std::vector<uint32_t> after = windowPixels(window, client);
  // The client rectangle starts at 0,0, so right is the width and y * width + x matches the
  // top-down layout that pixelsOf returns.
  const int width = client.right;
  int changedOutside = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < width; ++x) {
      const POINT point = {x, y};
      // PtInRect counts the right and bottom edges as outside, so a pixel at x 140 or y 90 must be
      // unchanged.
      if (!PtInRect(&area, point) && after[y * width + x] != before[y * width + x]) ++changedOutside;
    }
  EXPECT_EQ(changedOutside, 0);
}

TEST_F(PaintTest, WholeClientAreaIsTheSurfaceAfterAFullPaint) {
  ASSERT_TRUE(paintPattern());
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(windowPixels(window, client), pixelsOf(wkeGetViewDC(handle), client));
}

TEST_F(PaintTest, PaintBringsTheSurfaceUpToDateFirstAndCopiesOnce) {
  InvalidateRect(window, nullptr, TRUE);
  // Clears what was recorded so far, so the check after it sees only what this WM_PAINT caused.
  reset();
  EXPECT_EQ(SendMessageW(window, WM_PAINT, 0, 0), 0);
  // The order is part of the check: the surface is brought up to date before its DC is fetched for
  // the copy.
  EXPECT_EQ(engineCallNames(), (std::vector<std::string>{"wkeRepaintIfNeeded", "wkeGetViewDC"}));
  EXPECT_FALSE(previousSaw(WM_PAINT));
  RECT update;
  // A FALSE result means the update region is empty, so the handler validated the window.
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "validated";
}

// Nothing invalid: the paint rectangle is empty, which stands for the whole
// client area (the system clips the copy to the empty update region).
TEST_F(PaintTest, EmptyPaintRectangleStillCopies) {
  ValidateRect(window, nullptr);
  reset();
  EXPECT_EQ(SendMessageW(window, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(engineCallNames(), (std::vector<std::string>{"wkeRepaintIfNeeded", "wkeGetViewDC"}));
}

TEST_F(PaintTest, EngineReportInvalidatesExactlyItsAreaWithErase) {
  ValidateRect(window, nullptr);
  // The four numbers after the DC are x, y, width and height: 12 + 56 gives right 68 and 34 + 7
  // gives bottom 41, as checked below.
  engine.fire(handle, "wkeOnPaintUpdated", {word(wkeGetViewDC(handle)), 12, 34, 56, 7});
  RECT update = {};
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update.left, 12);
  EXPECT_EQ(update.top, 34);
  EXPECT_EQ(update.right, 68);
  EXPECT_EQ(update.bottom, 41);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // SIMPLEREGION means the update region is a single rectangle, so nothing beyond the reported
  // area was invalidated.
  EXPECT_EQ(GetUpdateRgn(window, region, FALSE), SIMPLEREGION);
  DeleteObject(region);

  // Erase was asked for: painting sends WM_ERASEBKGND, which the view
  // answers with 1 without the previous procedure.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spyProcedure));
  spied().clear();
  reset();
  UpdateWindow(window);
  // Puts hostWindowProc back so later messages and the fixture's teardown reach the view without
  // the spy.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostWindowProc));
  std::vector<std::pair<UINT, LRESULT>> expected = {{WM_ERASEBKGND, 1}, {WM_PAINT, 0}};
  std::vector<std::pair<UINT, LRESULT>> painting;
  for (auto& message : spied())
    if (message.first == WM_ERASEBKGND || message.first == WM_PAINT) painting.push_back(message);
  EXPECT_EQ(painting, expected);
  EXPECT_FALSE(previousSaw(WM_ERASEBKGND));
}

struct TargetCase {
  const char* name;
  RECT paint;
  RECT expected;
};

TEST(PaintTarget, IsThePaintRectangleCutToTheClient) {
  const RECT client = {0, 0, 300, 200};
  const TargetCase cases[] = {
      {"empty paint rectangle: whole client", {0, 0, 0, 0}, {0, 0, 300, 200}},
      {"no width: whole client", {5, 5, 5, 80}, {0, 0, 300, 200}},
      {"no height: whole client", {5, 9, 80, 9}, {0, 0, 300, 200}},
      {"inside", {10, 20, 110, 70}, {10, 20, 110, 70}},
      {"over the right and bottom edges", {250, 150, 400, 260}, {250, 150, 300, 200}},
      {"over the left and top edges", {-20, -10, 30, 40}, {0, 0, 30, 40}},
      {"outside: nothing", {310, 10, 400, 50}, {0, 0, 0, 0}},
      {"touching the right edge: nothing", {300, 0, 320, 200}, {0, 0, 0, 0}},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // For example, {250, 150, 400, 260} is cut to the 300 by 200 client as {250, 150, 300, 200},
    // and {300, 0, 320, 200} starts on the right edge, leaving no width.
    const RECT target = paintTarget(c.paint, client);
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    // An expected right of 0 marks the cases that should copy nothing; these ask only for an empty
    // result, wherever it lies.
    if (c.expected.right == 0) {
      EXPECT_TRUE(width == 0 || height == 0) << "copies nothing";
    } else {
      EXPECT_EQ(target.left, c.expected.left);
      EXPECT_EQ(target.top, c.expected.top);
      EXPECT_EQ(target.right, c.expected.right);
      EXPECT_EQ(target.bottom, c.expected.bottom);
    }
  }
}

}  // namespace
