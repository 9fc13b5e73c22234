// Driving the program's torrent window from a test program: its controls
// found by their place, its inputs filled and read, its message boxes answered.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/torrent_window/program_session.h"

namespace twin {

// The caption that waitForCaption looks for to find the window once it opens.
inline const wchar_t kCaption[] = L"制作种子文件";

// The window's layout: name, class, place and size in client coordinates,
// text (null: checked on its own).
struct LayoutRow {
  const wchar_t* name;
  const wchar_t* className;
  // x and y are the top-left corner in the parent's client coordinates. Together with the class
  // they are all that viewOf matches on.
  int x, y, width, height;
  const wchar_t* text;
};

// No two rows share a class and corner, so each child matches at most one name. The row order is
// the order of the expected layout.
inline const LayoutRow kLayout[] = {
    {L"标签1", L"Static", 16, 8, 60, 20, L"制作文件"},
    {L"制作文件编辑框", L"Edit", 88, 8, 304, 20, L""},
    {L"选择制作按钮", L"Button", 392, 8, 24, 20, L"..."},
    {L"标签3", L"Static", 16, 32, 60, 20, L"保存路径"},
    {L"保存路径编辑框", L"Edit", 88, 32, 304, 20, nullptr},
    {L"选择保存路径按钮", L"Button", 392, 32, 24, 20, L"..."},
    {L"标签2", L"Static", 16, 56, 60, 20, L"服务器列表"},
    {L"标签4", L"Static", 88, 56, 304, 24, L"Tracker服务器的地址。多个服务器之间用“;”分隔。"},
    {L"服务器列表编辑框", L"Edit", 88, 80, 304, 72, L""},
    {L"标签5", L"Static", 16, 160, 60, 20, L"注释"},
    {L"注释编辑框", L"Edit", 88, 163, 304, 72, L""},
    {L"标签6", L"Static", 16, 240, 60, 20, L"块大小"},
    {L"块大小组合框", L"ComboBox", 88, 240, 100, 20, nullptr},
    {L"标签7", L"Static", 208, 240, 32, 20, L"类型"},
    {L"目录文件组合框", L"ComboBox", 248, 240, 88, 20, nullptr},
    {L"块数标签", L"Static", 88, 264, 328, 20, L""},
    {L"做种复选框", L"Button", 88, 288, 304, 20, L"制作完成后开始做种"},
    {L"进度条", L"msctls_progress32", 88, 312, 304, 16, L""},
    {L"进度标签", L"Static", 88, 332, 328, 20, L""},
    {L"当前文件标签", L"Static", 88, 352, 328, 20, L""},
    {L"制作发布文件按钮", L"Button", 88, 380, 120, 25, L"制作发布文件"},
    {L"关闭按钮", L"Button", 224, 380, 104, 25, L"关闭"},
};

// The open torrent window with its controls found by their place.
struct TorrentWindowView {
  HWND window = nullptr;
  // Holds only the names whose control was found. Missing ones are simply absent from the map.
  std::map<std::wstring, HWND> controls;

  // Gives nullptr for a name that is unknown or was not found.
  HWND operator[](const wchar_t* name) const {
    auto found = controls.find(name);
    return found == controls.end() ? nullptr : found->second;
  }
};

// Tests every nested child against every row. If two children matched the same row, the later one
// would overwrite the earlier.
inline TorrentWindowView viewOf(HWND window) {
  TorrentWindowView view{window, {}};
  // A null window gives a view with no controls, so callers check view.window.
  if (!window) return view;
  for (HWND child : childrenOf(window)) {
    RECT place = placeInParent(child);
    for (const LayoutRow& row : kLayout) {
      if (classOf(child) == row.className && place.left == row.x && place.top == row.y) view.controls[row.name] = child;
    }
  }
  return view;
}

// 程序 > 制作种子, as the menu delivers it: a posted command.
inline TorrentWindowView openTorrentWindow(const ProgramSession& program) {
  // Posted, not sent: the window is modal, and a send would not return until it had closed.
  PostMessageW(program.mainWindow(), WM_COMMAND, MAKEWPARAM(torrentMenuCommand(), 0), 0);
  return viewOf(program.waitForCaption(kCaption));
}

inline bool closedSoon(HWND window) {
  // Polls for up to five seconds. It returns false if the window still exists by then.
  return waitUntil([&] { return !IsWindow(window); }, 5000);
}

inline std::wstring pathIn(const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; }

inline std::string inCodePage936(const std::wstring& text) {
  // With length -1 the first call returns the size needed, terminating null included. For example
  // L"注释" gives 5: two 2-byte characters and the null.
  int size = WideCharToMultiByte(936, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(936, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  // Drops that null, so L"注释" ends up as its 4 bytes.
  bytes.resize(static_cast<size_t>(size) - 1);
  return bytes;
}

// The bencoded form of a string is its length, a colon and its bytes, e.g. "announce" becomes
// "8:announce".
inline std::string bencoded(const std::string& bytes) { return std::to_string(bytes.size()) + ":" + bytes; }

// What a message box showed; answered with OK.
struct Shown {
  bool appeared = false;
  std::wstring caption;
  std::wstring text;
  bool hasIcon = false;
};

// Waits up to 20 seconds for a message box. If none comes, it returns appeared = false and nothing
// else filled in.
inline Shown answerMessageBox(const ProgramSession& program, DWORD milliseconds = 20000) {
  Shown shown;
  HWND box = program.waitForWindow(isMessageBox, milliseconds);
  if (!box) return shown;
  shown.appeared = true;
  shown.caption = textOf(box);
  shown.text = messageBoxText(box);
  for (HWND child : childrenOf(box)) {
    // The icon shows as a visible Static control of type SS_ICON. SS_TYPEMASK isolates the type
    // bits from the rest of the style.
    if (classOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        IsWindowVisible(child)) {
      shown.hasIcon = true;
    }
  }
  // Answered with OK. closedSoon's result is not checked.
  click(GetDlgItem(box, IDOK));
  closedSoon(box);
  return shown;
}

struct Inputs {
  int kindPosition = 1;  // 文件 = 0, 目录 = 1
  std::wstring source;
  std::wstring trackers;
  std::wstring saveFolder;
  int piecePosition = 0;  // 32KB = 0 ... 2048KB = 6
  std::wstring comment;
};

inline void fill(const TorrentWindowView& view, const Inputs& inputs) {
  comboSelect(view[L"目录文件组合框"], inputs.kindPosition);
  setTextOf(view[L"制作文件编辑框"], inputs.source);
  setTextOf(view[L"服务器列表编辑框"], inputs.trackers);
  setTextOf(view[L"保存路径编辑框"], inputs.saveFolder);
  comboSelect(view[L"块大小组合框"], inputs.piecePosition);
  setTextOf(view[L"注释编辑框"], inputs.comment);
}

inline Inputs readInputs(const TorrentWindowView& view) {
  // Reads the same six inputs that fill sets, so expectSameInputs can compare the two one field at
  // a time.
  return {.kindPosition = comboSelection(view[L"目录文件组合框"]),
          .source = textOf(view[L"制作文件编辑框"]),
          .trackers = textOf(view[L"服务器列表编辑框"]),
          .saveFolder = textOf(view[L"保存路径编辑框"]),
          .piecePosition = comboSelection(view[L"块大小组合框"]),
          .comment = textOf(view[L"注释编辑框"])};
}

inline void expectSameInputs(const Inputs& seen, const Inputs& typed) {
  EXPECT_EQ(seen.kindPosition, typed.kindPosition);
  EXPECT_EQ(seen.source, typed.source);
  EXPECT_EQ(seen.trackers, typed.trackers);
  EXPECT_EQ(seen.saveFolder, typed.saveFolder);
  EXPECT_EQ(seen.piecePosition, typed.piecePosition);
  EXPECT_EQ(seen.comment, typed.comment);
}

// The click is posted, so the program can show its message box, and this call answers that box.
inline Shown make(const ProgramSession& program, const TorrentWindowView& view) {
  click(view[L"制作发布文件按钮"]);
  return answerMessageBox(program);
}

inline void expectDefaults(const TorrentWindowView& view, const ProgramSession& program) {
  HWND pieceSizes = view[L"块大小组合框"];
  HWND kinds = view[L"目录文件组合框"];
  ASSERT_TRUE(pieceSizes && kinds);
  EXPECT_EQ(comboSelection(pieceSizes), 0);
  EXPECT_EQ(comboText(pieceSizes, comboSelection(pieceSizes)), L"32KB");
  EXPECT_EQ(comboSelection(kinds), 1);
  EXPECT_EQ(comboText(kinds, comboSelection(kinds)), L"目录");
  // The save folder's default is the folder the program was started from.
  EXPECT_EQ(textOf(view[L"保存路径编辑框"]), program.folder());
  EXPECT_EQ(textOf(view[L"制作文件编辑框"]), L"");
  EXPECT_EQ(textOf(view[L"服务器列表编辑框"]), L"");
  EXPECT_EQ(textOf(view[L"注释编辑框"]), L"");
  EXPECT_EQ(SendMessageW(view[L"做种复选框"], BM_GETCHECK, 0, 0), BST_UNCHECKED) << "seeding is on by default";
}

class TorrentWindowTest : public ::testing::Test {
 protected:
  // The fixture's program is started before SetUp runs. A failed ASSERT here skips the test body.
  void SetUp() override {
    ASSERT_NE(torrentMenuCommand(), 0u) << "no 制作种子 in the main window's menu";
    ASSERT_TRUE(program.running()) << "the program did not show its main window (Larkspan.exe and node.dll beside "
                                      "the test?)";
  }
  // A fresh program for each test, closed when the fixture is destroyed.
  ProgramSession program;
};

}  // namespace twin
