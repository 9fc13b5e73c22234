// BrowserView against the engine stand-in: creation on a window, the
// windowless view, subclassing once, destruction, and the record itself.
#include "tests/webview/view_fixture.h"

namespace {

TEST(BrowserViewRecord, IsTheTableOfOperationsAndTheViewHandle) {
  // The record is exactly two pointer-sized words: the table of operations first, then the view
  // handle.
  EXPECT_EQ(sizeof(BrowserView), 2 * sizeof(void*));
  BrowserView view;
  EXPECT_EQ(view.getViewHandle(), 0);
  view.setViewHandle(0x1234);
  BrowserView* copy = view.copy();
  EXPECT_EQ(copy->getViewHandle(), 0x1234);
  // Comparing the first word of each object shows that the copy shares the same table of
  // operations.
  EXPECT_EQ(*reinterpret_cast<void**>(copy), *reinterpret_cast<void**>(&view)) << "same table of operations";
  copy->release();
  // The copy is a separate heap object, so the test deletes it itself after release.
  delete copy;
  view.release();
  EXPECT_EQ(view.getViewHandle(), 0x1234) << "release does nothing";
}

TEST_F(ViewTest, CreateOnWindowMakesAttachesSubclassesAndSizesTheView) {
  engine.clearCalls();
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  ASSERT_NE(handle, 0);
  EXPECT_TRUE(engine.viewExists(handle));

  // On a window, creation first starts the engine if it is not running. It then creates the view,
  // stores keys, attaches the host window and registers the paint adapter. Transparency is set
  // before the final resize.
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"wkeIsInitialize", "wkeInitialize", "wkeCreateWebView", "wkeSetUserKeyValue",
                                      "wkeSetHandle", "wkeSetUserKeyValue", "wkeOnPaintUpdated", "wkeSetTransparent",
                                      "wkeSetUserKeyValue", "wkeResize"}));
  EXPECT_EQ(key(view_keys::kHostWindow), reinterpret_cast<intptr_t>(window));
  EXPECT_EQ(engine.callsOf("wkeSetHandle")[0].words,
            (std::vector<intptr_t>{handle, reinterpret_cast<intptr_t>(window)}));
  EXPECT_EQ(engine.callsOf("wkeSetTransparent")[0].words[1], 0);
  // A non-transparent view leaves the layered extended style clear.
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "style untouched";

  // The paint handler: an adapter of its own, the host window as parameter.
  const intptr_t paintAdapter = key(view_keys::kPaintUpdate);
  ASSERT_NE(paintAdapter, 0);
  EXPECT_EQ(engine.callsOf("wkeOnPaintUpdated")[0].words,
            (std::vector<intptr_t>{handle, paintAdapter, reinterpret_cast<intptr_t>(window)}));

  // Subclassed: the window runs hostWindowProc and finds the record.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), hostWindowProc);
  EXPECT_EQ(GetPropW(window, kViewProperty), &view);
  EXPECT_EQ(key(view_keys::kPreviousProcedure), reinterpret_cast<intptr_t>(recordingProcedure));
  // Both the 0x1234 result and the recorded message show that hostWindowProc chained the message
  // on to the stored previous procedure.
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 7, 0), 0x1234) << "messages go on to the previous procedure";
  EXPECT_TRUE(received(window, WM_USER + 1));

  RECT client;
  GetClientRect(window, &client);
  // GetClientRect returns left = top = 0, so right and bottom are the client width and height.
  EXPECT_EQ(engine.callsOf("wkeResize")[0].words, (std::vector<intptr_t>{handle, client.right, client.bottom}));
  EXPECT_EQ(view.getHostWindow(), window);
}

TEST_F(ViewTest, TransparentViewMakesTheWindowLayered) {
  ASSERT_TRUE(view.createOnWindow(window, true));
  EXPECT_EQ(engine.callsOf("wkeSetTransparent")[0].words[1], 1);
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

TEST_F(ViewTest, SecondCreateReturnsFalseAndChangesNothing) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView first = view.getViewHandle();
  const intptr_t previous = key(view_keys::kPreviousProcedure);
  HWND other = makeHostWindow();
  engine.clearCalls();

  EXPECT_FALSE(view.createOnWindow(window, false));
  EXPECT_FALSE(view.createOnWindow(other, true));
  EXPECT_FALSE(view.createOnWindow(nullptr, false));
  EXPECT_EQ(view.getViewHandle(), first);
  // Each of the three refused attempts makes only the initialisation query, so the already-created
  // check comes before any view, key or subclass work.
  EXPECT_EQ(calls(), (std::vector<std::string>{"wkeIsInitialize", "wkeIsInitialize", "wkeIsInitialize"}));
  EXPECT_EQ(key(view_keys::kPreviousProcedure), previous);
  // The other window keeps the fixture's procedure and style untouched.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(other, GWLP_WNDPROC)), recordingProcedure);
  EXPECT_EQ(GetWindowLongW(other, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  DestroyWindow(other);
}

// One way creation can fail. A null window stands for the fixture's window. engineGivesNoView
// forces wkeCreateWebView to return 0, and engineAsked says whether creation should get as far as
// the engine.
struct FailedCreate {
  const char* what;
  HWND window;
  bool engineGivesNoView;
  bool engineAsked;
};

TEST_F(ViewTest, FailedCreateLeavesNoView) {
  const FailedCreate cases[] = {
      {"not a window", reinterpret_cast<HWND>(0x7FF0), false, false},
      {"engine makes no view", nullptr /* the fixture's window */, true, true},
  };
  for (const FailedCreate& c : cases) {
    HWND target = c.window != nullptr ? c.window : window;
    if (c.engineGivesNoView) engine.setResult("wkeCreateWebView", 0);
    engine.clearCalls();
    EXPECT_FALSE(view.createOnWindow(target, false)) << c.what;
    EXPECT_EQ(view.getViewHandle(), 0) << c.what;
    EXPECT_EQ(engine.callsOf("wkeCreateWebView").size(), c.engineAsked ? 1u : 0u) << c.what;
    EXPECT_TRUE(engine.callsOf("wkeSetHandle").empty()) << c.what;
    // Clears the forced result so that it does not carry into the next case.
    engine.clearResult("wkeCreateWebView");
  }
  // Neither failure subclassed the fixture's window.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), recordingProcedure);
}

TEST_F(ViewTest, WindowlessViewHasNoHostAndIsStillDestroyed) {
  engine.clearCalls();
  ASSERT_TRUE(view.createOnWindow(nullptr, false));
  const EngineView handle = view.getViewHandle();
  ASSERT_NE(handle, 0);
  // A windowless view stops after wkeCreateWebView: no keys, no handle, no paint adapter and no
  // resize.
  EXPECT_EQ(calls(), (std::vector<std::string>{"wkeIsInitialize", "wkeInitialize", "wkeCreateWebView"}));
  EXPECT_EQ(key(view_keys::kPaintUpdate), 0);

  view.setOnTitleChange(reinterpret_cast<EngineRoutine>(&recordingProcedure), 0);
  const intptr_t adapter = key("qvOnTitleChange");
  engine.clearCalls();
  // Destroy still withdraws each registered handler, clears its key, detaches the handle with 0
  // and destroys the view, even with no host window.
  view.destroy();
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"wkeOnTitleChanged", "wkeSetUserKeyValue", "wkeSetHandle", "wkeDestroyWebView"}));
  EXPECT_TRUE(isReleased(adapter));
  EXPECT_EQ(engine.callsOf("wkeSetHandle")[0].words, (std::vector<intptr_t>{handle, 0}));
  EXPECT_EQ(view.getViewHandle(), 0);
  EXPECT_FALSE(engine.viewExists(handle));
}

TEST_F(ViewTest, DestroyGivesTheWindowBackAndASecondDestroyDoesNothing) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  const intptr_t paintAdapter = key(view_keys::kPaintUpdate);
  // A process-heap block stored under kMaxRect, used to check that destroy frees it.
  void* maxRect = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 16);
  wkeSetUserKeyValue(handle, view_keys::kMaxRect, reinterpret_cast<intptr_t>(maxRect));

  engine.clearCalls();
  view.destroy();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), recordingProcedure);
  EXPECT_EQ(GetPropW(window, kViewProperty), nullptr);
  EXPECT_TRUE(isReleased(paintAdapter));
  EXPECT_FALSE(engine.viewExists(handle));
  EXPECT_EQ(view.getViewHandle(), 0);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"wkeOnPaintUpdated", "wkeSetUserKeyValue", "wkeSetHandle", "wkeDestroyWebView"}));
  // HeapSize returns (SIZE_T)-1 for a block that is no longer allocated.
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, maxRect), static_cast<SIZE_T>(-1)) << "the rectangle's block was freed";

  receivedMessages().clear();
  // After destroy, messages go straight to the restored procedure.
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 0, 0), 0x1234);
  EXPECT_TRUE(received(window, WM_USER + 1));

  engine.clearCalls();
  view.destroy();
  // The handle is 0 after the first destroy, so the second makes no engine call at all.
  EXPECT_TRUE(engine.calls().empty());
}

TEST_F(ViewTest, WindowDestroyedWithTheViewOnItEndsTheViewAfterItsOwnProcedure) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  // DestroyWindow sends WM_DESTROY through hostWindowProc. The previous procedure handles it
  // first, then the view is ended and its handle cleared.
  DestroyWindow(window);
  EXPECT_TRUE(received(window, WM_DESTROY)) << "the previous procedure saw WM_DESTROY";
  EXPECT_EQ(view.getViewHandle(), 0);
  EXPECT_FALSE(engine.viewExists(handle));
}

TEST_F(ViewTest, AWindowAlreadyRunningHostWindowProcIsNotSubclassedAgain) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  BrowserView second;
  ASSERT_TRUE(second.createOnWindow(window, false));
  ASSERT_NE(second.getViewHandle(), view.getViewHandle());
  // A window that already runs hostWindowProc is not subclassed again, so the second view stores
  // no previous procedure.
  EXPECT_EQ(wkeGetUserKeyValue(second.getViewHandle(), view_keys::kPreviousProcedure), 0);
  EXPECT_EQ(GetPropW(window, kViewProperty), &view) << "the first record keeps the window";
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 0, 0), 0x1234) << "no loop through hostWindowProc";

  // The second view never subclassed the window, so its end leaves the
  // window to the first.
  second.destroy();
  // Ending the second view leaves the subclass and the property to the first.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), hostWindowProc);
  EXPECT_EQ(GetPropW(window, kViewProperty), &view);
  view.destroy();
  // Only the first view's destroy puts the fixture's procedure back.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)), recordingProcedure);
}

TEST_F(ViewTest, HostWindowProcWithoutARecordUsesTheDefaultProcedure) {
  // Subclasses the window by hand with no record property set.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostWindowProc));
  receivedMessages().clear();
  SetWindowTextW(window, L"标题");
  wchar_t caption[16] = {};
  GetWindowTextW(window, caption, 16);
  // The wide default procedure keeps the Unicode caption, and recordingProcedure never sees
  // WM_SETTEXT.
  EXPECT_STREQ(caption, L"标题") << "Unicode text kept by the default procedure";
  EXPECT_FALSE(received(window, WM_SETTEXT));
  // Restores the fixture's procedure for teardown.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recordingProcedure));
}

}  // namespace
