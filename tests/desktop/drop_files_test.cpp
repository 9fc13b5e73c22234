// Files dropped from Explorer onto the main window reach the view as its
// drag-and-drop of files, at the point of the drop, names unchanged.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "desktop/desktop.h"
#include "tests/desktop/desktop_test_support.h"
#include "tests/standin/standin_client.h"
#include "webview/browser_view.h"

using namespace desktoptest;

namespace {

LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (desktop::handleMainWindowMessage(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// An HDROP as Explorer hands it: DROPFILES, then the names, each ended by a
// zero, and one more zero.
HGLOBAL dropOf(const std::vector<std::wstring>& files, POINT at) {
  std::wstring names;
  for (const std::wstring& file : files) names += file + L'\0';
  names += L'\0';
  // GHND gives zeroed, moveable memory; the names follow the header directly, so pFiles is the
  // header's size.
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = at;
  // fWide marks the names as UTF-16, as Explorer sends them.
  drop->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  return block;
}

}  // namespace

TEST(DroppedFiles, ReachTheViewAtThePointOfTheDrop) {
  StandIn engine;
  ASSERT_TRUE(engine.loaded());
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = mainProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"LarkspanDropTest";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"LarkspanDropTest", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  BrowserView view;
  ASSERT_TRUE(view.createOnWindow(window, false));
  desktop::installDesktop(window, view, {});
  // Drops the calls made while the view and desktop were set up, so only the drop's calls are
  // counted.
  engine.clearCalls();

  const std::vector<std::wstring> files = {L"C:\\种子\\a b.torrent", L"C:\\x\\c.metalink"};
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(files, {120, 80})), 0);
  const std::vector<StandInCall> drops = engine.callsOf("wkeSetDragFiles");
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].words[4], 2);
  POINT screen = {120, 80};
  ClientToScreen(window, &screen);
  // The expected text gives the drop point in client coordinates, the same point on the screen,
  // then each name after a bar, unchanged.
  EXPECT_EQ(drops[0].text, "120,80 " + std::to_string(screen.x) + "," + std::to_string(screen.y) +
                               "|C:\\种子\\a b.torrent|C:\\x\\c.metalink");

  desktop::uninstallDesktop();
  view.destroy();
  DestroyWindow(window);
}
