// The About window, opened from the real main window's menu bar in this
// process. The main window here skips the start-up sequence: only its menu
// and its place among the program's windows matter.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "forms/controls.h"

namespace {

class MenuOnlyMainWindow : public MainWindow {
 protected:
  void onCreated() override {}
  void onClosing() override {}
};

struct Control {
  HWND handle;
  std::wstring className;
  AnsiText text;
  RECT place;  // in the client coordinates of its parent
  HWND parent;
};

// What the test saw while the About window was open.
struct Observation {
  bool found = false;
  AnsiText caption;
  RECT outer = {};
  std::vector<Control> controls;  // nested ones too
  bool mainWindowEnabled = true;
  bool closed = false;
};

HWND theMainWindow = nullptr;
Observation* theObservation = nullptr;

BOOL CALLBACK findAbout(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && window != theMainWindow && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collectControl(HWND control, LPARAM observation) {
  wchar_t className[64] = {};
  GetClassNameW(control, className, 64);
  HWND parent = GetParent(control);
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
  reinterpret_cast<Observation*>(observation)
      ->controls.push_back({control, className, forms::getText(control), place, parent});
  return TRUE;
}

// Runs inside the About window's modal loop: looks, then presses 同  意.
void CALLBACK inspectAndAgree(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  Observation& seen = *theObservation;
  HWND about = nullptr;
  EnumWindows(findAbout, reinterpret_cast<LPARAM>(&about));
  if (!about) return;
  seen.found = true;
  seen.caption = forms::getText(about);
  GetWindowRect(about, &seen.outer);
  seen.mainWindowEnabled = IsWindowEnabled(theMainWindow) != FALSE;
  EnumChildWindows(about, collectControl, reinterpret_cast<LPARAM>(&seen));
  for (const Control& control : seen.controls) {
    if (control.text == gbk("同  意")) {
      for (HWND button = FindWindowExW(about, nullptr, L"Button", nullptr); button;
           button = FindWindowExW(about, button, L"Button", nullptr)) {
        if (forms::getText(button) == gbk("同  意")) SendMessageW(button, BM_CLICK, 0, 0);
      }
    }
  }
  seen.closed = !IsWindow(about);
  if (!seen.closed) PostMessageW(about, WM_CLOSE, 0, 0);  // don't leave the loop hanging
}

UINT aboutCommand(HMENU menuBar) {
  for (int menu = 0; menu < GetMenuItemCount(menuBar); ++menu) {
    HMENU popup = GetSubMenu(menuBar, menu);
    for (int item = 0; popup && item < GetMenuItemCount(popup); ++item) {
      wchar_t text[64] = {};
      GetMenuStringW(popup, item, text, 64, MF_BYPOSITION);
      if (toAnsi(text) == gbk("关于")) return GetMenuItemID(popup, item);
    }
  }
  return 0;
}

// Chooses 帮助 > 关于 and observes the window it opens.
Observation chooseAbout(MenuOnlyMainWindow& mainWindow) {
  Observation seen;
  theObservation = &seen;
  theMainWindow = mainWindow.handle();
  UINT command = aboutCommand(mainWindow.menuBar());
  EXPECT_NE(command, 0u) << "no 关于 item in the menu bar";
  SetTimer(nullptr, 0, 300, inspectAndAgree);
  // Sent, not posted: it returns only when the menu handler has returned,
  // and the timer runs inside the modal loop before that.
  SendMessageW(mainWindow.handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  theObservation = nullptr;
  return seen;
}

std::vector<AnsiText> texts(const Observation& seen) {
  std::vector<AnsiText> all;
  for (const Control& control : seen.controls) all.push_back(control.text);
  return all;
}

const Control* withText(const Observation& seen, const AnsiText& text) {
  for (const Control& control : seen.controls) {
    if (control.text == text) return &control;
  }
  return nullptr;
}

bool placed(const Control& control, int x, int y, int width, int height) {
  return control.place.left == x && control.place.top == y && control.place.right - control.place.left == width &&
         control.place.bottom - control.place.top == height;
}

TEST(AboutWindow, OpensFromTheMenuWithItsTextsAndClosesWithAgree) {
  MenuOnlyMainWindow mainWindow;
  ASSERT_TRUE(mainWindow.load());

  Observation seen = chooseAbout(mainWindow);
  ASSERT_TRUE(seen.found) << "关于 opened no window";
  EXPECT_EQ(seen.caption, gbk("关于程序 By Wrenfold"));
  EXPECT_EQ(seen.outer.left, 50);
  EXPECT_EQ(seen.outer.top, 50);
  EXPECT_EQ(seen.outer.right - seen.outer.left, 345);
  EXPECT_EQ(seen.outer.bottom - seen.outer.top, 258);
  EXPECT_FALSE(seen.mainWindowEnabled) << "the main window stayed enabled behind the dialog";
  EXPECT_TRUE(seen.closed) << "同  意 did not close the window";

  ASSERT_EQ(seen.controls.size(), 4u);
  const Control* label = withText(seen, gbk("程序名: Larkspan\r\n\r\n版本号: 1.0.0"));
  const Control* group = withText(seen, gbk("免责声明"));
  const Control* agree = withText(seen, gbk("同  意"));
  ASSERT_TRUE(label && group && agree);
  EXPECT_EQ(label->className, L"Static");
  EXPECT_TRUE(placed(*label, 29, 16, 250, 48));
  EXPECT_EQ(group->className, L"Button");
  EXPECT_TRUE(placed(*group, 24, 72, 291, 112));
  EXPECT_EQ(agree->className, L"Button");
  EXPECT_TRUE(placed(*agree, 121, 192, 96, 32));

  // The disclaimer sits inside the group box, begins with a line break, and
  // every paragraph is indented by four blanks.
  const Control* inGroup = nullptr;
  for (const Control& control : seen.controls) {
    if (control.parent == group->handle) inGroup = &control;
  }
  ASSERT_TRUE(inGroup) << "no disclaimer inside the group box";
  const Control& disclaimer = *inGroup;
  EXPECT_EQ(disclaimer.className, L"Static");
  ASSERT_EQ(disclaimer.text.rfind("\r\n", 0), 0u);
  AnsiText rest = disclaimer.text.substr(2);
  int paragraphs = 0;
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find("\r\n", start);
    if (end == AnsiText::npos) end = rest.size();
    AnsiText paragraph = rest.substr(start, end - start);
    EXPECT_EQ(paragraph.rfind("    ", 0), 0u) << "paragraph " << paragraphs << " not indented";
    EXPECT_GT(paragraph.size(), 4u);
    EXPECT_NE(paragraph[4], ' ') << "paragraph " << paragraphs << " indented by more than four";
    ++paragraphs;
    start = end + 2;
  }
  EXPECT_GE(paragraphs, 1);

  // Back in the main window: enabled again, still there.
  EXPECT_TRUE(IsWindowEnabled(mainWindow.handle()));
  EXPECT_TRUE(IsWindow(mainWindow.handle()));
  mainWindow.destroy();
}

TEST(AboutWindow, ShowsTheSameTextsTheSecondTime) {
  MenuOnlyMainWindow mainWindow;
  ASSERT_TRUE(mainWindow.load());
  Observation first = chooseAbout(mainWindow);
  Observation second = chooseAbout(mainWindow);
  ASSERT_TRUE(first.found && second.found);
  EXPECT_TRUE(first.closed && second.closed);
  EXPECT_EQ(first.caption, second.caption);
  EXPECT_EQ(texts(first), texts(second));
  EXPECT_FALSE(second.mainWindowEnabled);
  EXPECT_TRUE(IsWindowEnabled(mainWindow.handle()));
  mainWindow.destroy();
}

}  // namespace
