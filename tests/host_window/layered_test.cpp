// Layered painting: a host with WS_EX_LAYERED gets the view's whole surface
// through UpdateLayeredWindow on every report; a host without it never
// does; when the first update fails, one memory copy is made, pushed and
// released. The platform calls are recorded (and the first update made to
// fail) through the paint path's seam, as Wine never refuses.
#include "tests/host_window/host_fixture.h"
#include "webview/layered_paint.h"

namespace {

// One recorded platform call: its name, then its arguments and any handle it returned, flattened
// into words so a whole call can be checked with one vector comparison.
struct PlatformCall {
  std::string name;
  std::vector<intptr_t> words;
};

// Kept as a function-local static shared by every recorder; SetUp clears it, and the failure test
// clears it again before each round.
std::vector<PlatformCall>& platformCalls() {
  static std::vector<PlatformCall> calls;
  return calls;
}
// recordUpdate counts this down by one per refusal, so with 2 the first update and the retry are
// both refused and the count ends at zero.
int failingUpdates = 0;  // how many of the next updates the "system" refuses

// Turns handles and pointers into words so they sit beside plain integers in one record.
intptr_t w(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }
void note(const char* name, std::vector<intptr_t> words) { platformCalls().push_back({name, std::move(words)}); }

// Recorders that return a handle call the system first so the new handle can be written down;
// ReleaseDC, DeleteObject and DeleteDC are noted before the handle is freed.
HDC WINAPI recordGetDC(HWND window) {
  HDC dc = GetDC(window);
  note("GetDC", {w(window), w(dc)});
  return dc;
}
int WINAPI recordReleaseDC(HWND window, HDC dc) {
  note("ReleaseDC", {w(window), w(dc)});
  return ReleaseDC(window, dc);
}
// A null size, source point or blend is recorded as -1 per field, so it differs from a zero;
// position is recorded by its pointer value, which updateWords expects to be 0.
BOOL WINAPI recordUpdate(HWND window, HDC target, POINT* position, SIZE* size, HDC source, POINT* sourcePoint,
                         COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
  note("UpdateLayeredWindow",
       {w(window), w(target), w(position), size ? size->cx : -1, size ? size->cy : -1, w(source),
        sourcePoint ? sourcePoint->x : -1, sourcePoint ? sourcePoint->y : -1, static_cast<intptr_t>(key),
        blend ? blend->BlendOp : -1, blend ? blend->BlendFlags : -1, blend ? blend->SourceConstantAlpha : -1,
        blend ? blend->AlphaFormat : -1, static_cast<intptr_t>(flags)});
  // A refusal returns before the real call, so the window is left untouched.
  if (failingUpdates > 0) {
    --failingUpdates;
    return FALSE;
  }
  return UpdateLayeredWindow(window, target, position, size, source, sourcePoint, key, blend, flags);
}
HDC WINAPI recordCreateDC(HDC like) {
  HDC dc = CreateCompatibleDC(like);
  note("CreateCompatibleDC", {w(like), w(dc)});
  return dc;
}
HBITMAP WINAPI recordCreateBitmap(HDC like, int width, int height) {
  HBITMAP bitmap = CreateCompatibleBitmap(like, width, height);
  note("CreateCompatibleBitmap", {w(like), width, height, w(bitmap)});
  return bitmap;
}
HGDIOBJ WINAPI recordSelect(HDC dc, HGDIOBJ object) {
  HGDIOBJ previous = SelectObject(dc, object);
  note("SelectObject", {w(dc), w(object), w(previous)});
  return previous;
}
BOOL WINAPI recordBitBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD op) {
  note("BitBlt", {w(target), x, y, width, height, w(source), sx, sy, static_cast<intptr_t>(op)});
  return BitBlt(target, x, y, width, height, source, sx, sy, op);
}
BOOL WINAPI recordDeleteObject(HGDIOBJ object) {
  note("DeleteObject", {w(object)});
  return DeleteObject(object);
}
BOOL WINAPI recordDeleteDC(HDC dc) {
  note("DeleteDC", {w(dc)});
  return DeleteDC(dc);
}

// Names alone, in call order, so a test checks the sequence before the arguments.
std::vector<std::string> names() {
  std::vector<std::string> result;
  for (const PlatformCall& call : platformCalls()) result.push_back(call.name);
  return result;
}

class LayeredTest : public HostWindowTest {
 protected:
  void SetUp() override {
    HostWindowTest::SetUp();
    // Base SetUp has already made the window with exStyle() and the view, so creation's painting
    // did not pass through these recorders.
    layeredPaintPlatform() = {
        .getDC = recordGetDC,
        .releaseDC = recordReleaseDC,
        .updateLayeredWindow = recordUpdate,
        .createCompatibleDC = recordCreateDC,
        .createCompatibleBitmap = recordCreateBitmap,
        .selectObject = recordSelect,
        .bitBlt = recordBitBlt,
        .deleteObject = recordDeleteObject,
        .deleteDC = recordDeleteDC,
    };
    platformCalls().clear();
    failingUpdates = 0;
    // The bitmap selected into the view's device context gives the full surface size, which every
    // update must carry even for a one-pixel report.
    surface = wkeGetViewDC(handle);
    BITMAP bitmap = {};
    GetObjectW(GetCurrentObject(surface, OBJ_BITMAP), sizeof bitmap, &bitmap);
    surfaceSize = {bitmap.bmWidth, bitmap.bmHeight};
  }
  void TearDown() override {
    // Restored before the view is destroyed, so no later test paints through this file's
    // recorders.
    layeredPaintPlatform() = systemLayeredPaintPlatform();
    HostWindowTest::TearDown();
  }
  DWORD exStyle() const override { return WS_EX_LAYERED; }

  // A one-pixel report from the engine.
  void reportOnePixel() { engine.fire(handle, "wkeOnPaintUpdated", {w(surface), 17, 9, 1, 1}); }

  // The arguments every update must carry, with `source` as the source.
  std::vector<intptr_t> updateWords(HDC windowDc, HDC source) const {
    // Expected update: null position, the whole surface from its origin, no colour key,
    // source-over blending at constant alpha 255 with per-pixel alpha, and ULW_ALPHA.
    return {w(window),   w(windowDc), 0,   surfaceSize.cx, surfaceSize.cy, w(source), 0, 0, 0,
            AC_SRC_OVER, 0,           255, AC_SRC_ALPHA,   ULW_ALPHA};
  }

  HDC surface = nullptr;
  SIZE surfaceSize = {};
};

TEST_F(LayeredTest, OnePixelReportPushesTheWholeSurfaceDirectly) {
  ASSERT_GT(surfaceSize.cx, 1);
  ASSERT_GT(surfaceSize.cy, 1);
  reportOnePixel();
  ASSERT_EQ(names(), (std::vector<std::string>{"GetDC", "UpdateLayeredWindow", "ReleaseDC"}));
  // The window's device context is learned from GetDC's recorded result; the update must then use
  // it and ReleaseDC must hand the same one back.
  const HDC windowDc = reinterpret_cast<HDC>(platformCalls()[0].words[1]);
  EXPECT_EQ(platformCalls()[1].words, updateWords(windowDc, surface));
  EXPECT_EQ(platformCalls()[2].words, (std::vector<intptr_t>{w(window), w(windowDc)}));
  RECT update;
  // The layered path draws directly, leaving no area for WM_PAINT.
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "nothing invalidated";
}

TEST_F(LayeredTest, FailedUpdateIsRetriedOnceThroughOneMemoryCopyThatIsReleased) {
  // Both rounds expect the same eleven calls: a refused retry brings no third update and still
  // frees everything it made.
  for (int failures : {1, 2}) {  // the retry's own failure is not examined
    SCOPED_TRACE(failures);
    platformCalls().clear();
    failingUpdates = failures;
    reportOnePixel();
    ASSERT_EQ(names(),
              (std::vector<std::string>{"GetDC", "UpdateLayeredWindow", "CreateCompatibleDC", "CreateCompatibleBitmap",
                                        "SelectObject", "BitBlt", "UpdateLayeredWindow", "SelectObject", "DeleteObject",
                                        "DeleteDC", "ReleaseDC"}));
    const auto& calls = platformCalls();
    // Results sit at fixed places: GetDC and CreateCompatibleDC return at words[1], the bitmap at
    // words[3], the bitmap it replaced at words[2].
    const intptr_t windowDc = calls[0].words[1];
    const intptr_t memoryDc = calls[2].words[1];
    const intptr_t bitmap = calls[3].words[3];
    const intptr_t selected = calls[4].words[2];
    EXPECT_NE(memoryDc, 0);
    EXPECT_NE(bitmap, 0);
    EXPECT_EQ(calls[2].words[0], windowDc) << "compatible with the window's device context";
    EXPECT_EQ(calls[3].words, (std::vector<intptr_t>{windowDc, surfaceSize.cx, surfaceSize.cy, bitmap}));
    EXPECT_EQ(calls[4].words, (std::vector<intptr_t>{memoryDc, bitmap, selected}));
    // The copy takes the whole surface from (0, 0), with SRCCOPY | CAPTUREBLT.
    EXPECT_EQ(calls[5].words, (std::vector<intptr_t>{memoryDc, 0, 0, surfaceSize.cx, surfaceSize.cy, w(surface), 0, 0,
                                                     SRCCOPY | CAPTUREBLT}));
    EXPECT_EQ(calls[1].words, updateWords(reinterpret_cast<HDC>(windowDc), surface));
    EXPECT_EQ(calls[6].words, updateWords(reinterpret_cast<HDC>(windowDc), reinterpret_cast<HDC>(memoryDc)));
    // Clean-up order: the replaced bitmap is selected back before the copy's bitmap is deleted,
    // then the memory context, and the window context is released last.
    EXPECT_EQ(calls[7].words[0], memoryDc);
    EXPECT_EQ(calls[7].words[1], selected) << "the memory device context's own bitmap put back";
    EXPECT_EQ(calls[8].words, (std::vector<intptr_t>{bitmap}));
    EXPECT_EQ(calls[9].words, (std::vector<intptr_t>{memoryDc}));
    EXPECT_EQ(calls[10].words, (std::vector<intptr_t>{w(window), windowDc}));
    EXPECT_EQ(failingUpdates, 0);
  }
}

TEST_F(LayeredTest, HostThatLosesTheStyleIsInvalidatedInstead) {
  // The style is dropped after creation, so the paint path must read it on each report;
  // ValidateRect clears pending paints so only the report's area is left.
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  ValidateRect(window, nullptr);
  reportOnePixel();
  EXPECT_TRUE(platformCalls().empty());
  RECT update = {};
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  // The report (17, 9, 1, 1) is x, y, width, height, giving the rectangle 17,9 to 18,10.
  EXPECT_EQ(update.left, 17);
  EXPECT_EQ(update.top, 9);
  EXPECT_EQ(update.right, 18);
  EXPECT_EQ(update.bottom, 10);

  // Giving the style back brings the next report back to the direct layered path.
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  reportOnePixel();
  EXPECT_EQ(names(), (std::vector<std::string>{"GetDC", "UpdateLayeredWindow", "ReleaseDC"}));
}

// A transparent view made by createOnWindow is layered too.
TEST_F(LayeredTest, TransparentViewTakesTheLayeredPath) {
  HWND plain = makeWindow();
  BrowserView transparent;
  ASSERT_TRUE(transparent.createOnWindow(plain, true));
  // Cleared after createOnWindow so only the paint report's calls are checked.
  platformCalls().clear();
  HDC dc = wkeGetViewDC(transparent.getViewHandle());
  engine.fire(transparent.getViewHandle(), "wkeOnPaintUpdated", {w(dc), 0, 0, 1, 1});
  EXPECT_EQ(names(), (std::vector<std::string>{"GetDC", "UpdateLayeredWindow", "ReleaseDC"}));
  transparent.destroy();
  DestroyWindow(plain);
}

// Keeps the recorders but makes the host without WS_EX_LAYERED.
class OrdinaryHostTest : public LayeredTest {
 protected:
  DWORD exStyle() const override { return 0; }
};

TEST_F(OrdinaryHostTest, NeverCallsUpdateLayeredWindow) {
  // A report, a full repaint and a resize together still reach none of the recorded functions.
  reportOnePixel();
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
  UpdateWindow(window);
  EXPECT_TRUE(platformCalls().empty());
}

}  // namespace
