// The torrent window of the real program: opened from the main window's menu,
// read and driven from this process as a user would (texts typed, buttons
// clicked, message boxes and choosers answered).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/torrent_window/program_session.h"
#include "tests/torrent_window/window_driver.h"

namespace twin {
namespace {

TEST_F(TorrentWindowTest, OpensFromTheMenuWithItsLayoutAndDefaultsWhileTheMenuHandlerWaits) {
  // Sent from a thread of its own: the send returns when the program's menu
  // handler has returned, which must be only once the window has closed.
  std::atomic<bool> handlerReturned{false};
  // SendMessageW blocks until the program's menu handler returns, so the send runs on a thread of
  // its own and leaves the test thread free to find and drive the window in the meantime.
  std::thread menu([&] {
    SendMessageW(program.mainWindow(), WM_COMMAND, MAKEWPARAM(torrentMenuCommand(), 0), 0);
    // Set only after the send has returned. It is atomic because the test thread polls it while
    // this thread writes it.
    handlerReturned = true;
  });
  // viewOf on a null handle gives a view with no controls, so an empty view.window here means
  // waitForCaption timed out.
  TorrentWindowView view = viewOf(program.waitForCaption(kCaption));
  if (!view.window) {
    menu.detach();  // the program is ended with the session, which frees the send
    FAIL() << "制作种子 opened no window captioned "
           << "制作种子文件";
  }

  RECT outer;
  // GetWindowRect gives the outer frame in screen coordinates. These checks therefore pin both the
  // place on the desktop and the size with caption and borders included.
  GetWindowRect(view.window, &outer);
  EXPECT_EQ(outer.left, 50);
  EXPECT_EQ(outer.top, 50);
  EXPECT_EQ(outer.right - outer.left, 432);
  EXPECT_EQ(outer.bottom - outer.top, 443);

  // viewOf found each row's control only by its class and top-left corner. A null here means
  // nothing of that class sits at that point; the loop then adds width, height and, where the row
  // has one, the text.
  for (const LayoutRow& row : kLayout) {
    SCOPED_TRACE(testing::Message() << "control " << row.x << "," << row.y);
    HWND control = view[row.name];
    ASSERT_TRUE(control) << "no control of its class at its place";
    RECT place = placeInParent(control);
    EXPECT_EQ(place.right - place.left, row.width);
    EXPECT_EQ(place.bottom - place.top, row.height);
    if (row.text) {
      EXPECT_EQ(textOf(control), std::wstring(row.text));
    }
  }
  // childrenOf counts nested windows too, so a stray child anywhere under the window, not only at
  // the top level, pushes the count past the 22 rows.
  EXPECT_EQ(childrenOf(view.window).size(), std::size(kLayout)) << "controls beyond the layout";

  // The combo boxes' items and item values, in the order added.
  const std::vector<std::pair<std::wstring, intptr_t>> pieceSizes = {
      {L"32KB", 1}, {L"64KB", 2}, {L"128KB", 3}, {L"256KB", 4}, {L"512KB", 5}, {L"1024KB", 6}, {L"2048KB", 7}};
  // The item value differs from the position (文件 sits at position 0 with value 2), so comboValue
  // is checked apart from the order.
  const std::vector<std::pair<std::wstring, intptr_t>> kinds = {{L"文件", 2}, {L"目录", 1}};
  for (const auto& [combo, items] :
       {std::pair{view[L"块大小组合框"], pieceSizes}, std::pair{view[L"目录文件组合框"], kinds}}) {
    // An ASSERT returns from the whole test, so the item loop never reads past the end of a short
    // list.
    ASSERT_EQ(comboCount(combo), static_cast<int>(items.size()));
    for (int position = 0; position < static_cast<int>(items.size()); ++position) {
      EXPECT_EQ(comboText(combo, position), items[position].first) << "item " << position;
      EXPECT_EQ(comboValue(combo, position), items[position].second) << "item " << position;
    }
  }
  expectDefaults(view, program);

  // The window must be modal, which leaves its owner, the main window, disabled for as long as it
  // is open.
  EXPECT_FALSE(IsWindowEnabled(program.mainWindow())) << "the main window stays usable behind the dialog";
  // Gives a handler that returned too early time to set the flag, so a false flag means the
  // handler is still blocked, not merely slow.
  Sleep(300);
  EXPECT_FALSE(handlerReturned) << "the menu handler returned while the window is open";

  click(view[L"关闭按钮"]);
  EXPECT_TRUE(closedSoon(view.window)) << "关闭 did not close the window";
  // The send may return only now that the window is gone. Five seconds are allowed for the handler
  // to come back.
  EXPECT_TRUE(waitUntil([&] { return handlerReturned.load(); }, 5000)) << "the menu handler did not return";
  EXPECT_TRUE(IsWindowEnabled(program.mainWindow()));
  // join would block forever on a send that never returned, so the thread is joined only once it
  // has come back and detached otherwise.
  if (handlerReturned) {
    menu.join();
  } else {
    menu.detach();
  }
}

TEST_F(TorrentWindowTest, HasAFixedFrameSeveralLineBoxesListOnlyCombosAndTabsInReadingOrder) {
  TorrentWindowView view = openTorrentWindow(program);
  ASSERT_TRUE(view.window);

  // Style bits of the window's frame. Without WS_THICKFRAME the border cannot be dragged, and
  // without WS_MAXIMIZEBOX the window cannot be maximized.
  LONG frame = GetWindowLongW(view.window, GWL_STYLE);
  EXPECT_FALSE(frame & WS_THICKFRAME) << "the frame can be resized";
  EXPECT_FALSE(frame & WS_MAXIMIZEBOX);
  EXPECT_TRUE(frame & WS_SYSMENU) << "no close box";

  for (const wchar_t* name : {L"服务器列表编辑框", L"注释编辑框"}) {
    LONG style = GetWindowLongW(view[name], GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE) << "single-line box";
    EXPECT_TRUE(style & WS_VSCROLL) << "box without a scroll bar";
  }
  for (const wchar_t* name : {L"块大小组合框", L"目录文件组合框"}) {
    // The low two style bits hold the combo type: 1 is CBS_SIMPLE, 2 is CBS_DROPDOWN, 3 is
    // CBS_DROPDOWNLIST. Only 3 has no edit part to type into.
    EXPECT_EQ(GetWindowLongW(view[name], GWL_STYLE) & 3, CBS_DROPDOWNLIST) << "a combo box takes typed text";
  }

  // The focus starts in the first box and Tab walks the window in reading order.
  const std::vector<const wchar_t*> order = {
      L"制作文件编辑框", L"选择制作按钮", L"保存路径编辑框", L"选择保存路径按钮", L"服务器列表编辑框",
      L"注释编辑框",     L"块大小组合框", L"目录文件组合框", L"做种复选框",       L"制作发布文件按钮",
      L"关闭按钮"};
  GUITHREADINFO thread = {};
  // cbSize must be filled in before GetGUIThreadInfo, or the call fails.
  thread.cbSize = sizeof(thread);
  // Other programs of the desktop may take the activation meanwhile; coming
  // back to the window must put the focus into its first box again.
  ASSERT_TRUE(waitUntil(
      [&] {
        // GetGUIThreadInfo on the window's own thread reports the focus inside the other process.
        // GetFocus would see only this thread's focus.
        if (GetGUIThreadInfo(GetWindowThreadProcessId(view.window, nullptr), &thread) &&
            thread.hwndFocus == view[order[0]]) {
          return true;
        }
        // Tried again on each poll until the focus lands in the first box or five seconds pass.
        SetForegroundWindow(view.window);
        return false;
      },
      5000))
      << "the focus is not in the first box";
  // Tab as the user presses it, the several-line boxes included, all the
  // way round to the first box again.
  for (size_t step = 1; step <= order.size(); ++step) {
    // The modulo turns the last step back to order[0], so the final Tab checks the wrap from 关闭按钮
    // to 制作文件编辑框.
    HWND expected = view[order[step % order.size()]];
    // thread.hwndFocus still holds the focus found by the last wait, so each Tab goes to the
    // control that has the focus now.
    HWND focused = thread.hwndFocus;
    // Posted into the focused control's queue the way real key input arrives. The program's own
    // message handling then decides whether Tab moves the focus or is typed into a several-line
    // box.
    PostMessageW(focused, WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageW(focused, WM_KEYUP, VK_TAB, 0xC00F0001);
    EXPECT_TRUE(waitUntil(
        [&] {
          return GetGUIThreadInfo(GetWindowThreadProcessId(view.window, nullptr), &thread) &&
                 thread.hwndFocus == expected;
        },
        3000))
        << "tab step " << step << ": the focus is on a " << testing::PrintToString(classOf(thread.hwndFocus)) << " at "
        << placeInParent(thread.hwndFocus).left << "," << placeInParent(thread.hwndFocus).top;
    // Once a step has gone wrong, every later step would fail as well, so the loop stops at the
    // first one.
    if (thread.hwndFocus != expected) break;
  }
  // A Tab typed into a several-line box would leave a tab character behind, even where the focus
  // still moved on.
  EXPECT_EQ(textOf(view[L"服务器列表编辑框"]), L"") << "Tab was typed into a box";
  EXPECT_EQ(textOf(view[L"注释编辑框"]), L"") << "Tab was typed into a box";
}

TEST_F(TorrentWindowTest, EveryOpeningStartsFromTheDefaults) {
  // Closed once by Escape, once by the frame's close box: either way the
  // main window comes back and the next opening is fresh.
  for (int round = 0; round < 2; ++round) {
    TorrentWindowView view = openTorrentWindow(program);
    ASSERT_TRUE(view.window) << "round " << round;
    expectDefaults(view, program);
    // Every input is moved off its default (kind 0 is 文件, piece position 4), so an opening that
    // kept old state fails expectDefaults.
    fill(view, {.kindPosition = 0,
                .source = L"C:\\somewhere",
                .trackers = L"http://t/announce",
                .saveFolder = L"C:\\elsewhere",
                .piecePosition = 4,
                .comment = L"注释"});
    if (round == 0) {
      HWND box = view[L"制作文件编辑框"];
      // Escape goes to the edit box that holds the focus, as a user would press it, not to the
      // window itself.
      PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      PostMessageW(box, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    } else {
      PostMessageW(view.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    ASSERT_TRUE(closedSoon(view.window)) << "round " << round;
    // Closing the modal window must enable the main window again before the next opening.
    EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(program.mainWindow()) != FALSE; }, 3000));
  }
  // A third opening after both ways of closing. It must also come up with the defaults.
  TorrentWindowView last = openTorrentWindow(program);
  ASSERT_TRUE(last.window);
  expectDefaults(last, program);
}

TEST_F(TorrentWindowTest, MakesATorrentAndStaysOpenForAnother) {
  ScratchFolder work(L"twin-make");
  // A folder name with a space and Chinese text. The torrent is expected to be named after it,
  // with ".torrent" added.
  const std::wstring source = pathIn(work.path(), L"发布 目录");
  CreateDirectoryW(source.c_str(), nullptr);
  CreateDirectoryW(pathIn(source, L"子目录").c_str(), nullptr);
  writeFile(pathIn(source, L"一.txt"), std::string(70000, 'a'));
  writeFile(pathIn(pathIn(source, L"子目录"), L"二.bin"), "second file");
  const std::wstring saveFolder = pathIn(work.path(), L"种子");
  CreateDirectoryW(saveFolder.c_str(), nullptr);
  const std::wstring torrent = pathIn(saveFolder, L"发布 目录.torrent");

  TorrentWindowView view = openTorrentWindow(program);
  ASSERT_TRUE(view.window);
  // Piece position 1 is the 64KB item, which must appear below as 65536. The comment keeps its CR
  // LF line break.
  const Inputs typed = {.kindPosition = 1,
                        .source = source,
                        .trackers = L"http://甲.example/announce;udp://b.example:80",
                        .saveFolder = saveFolder,
                        .piecePosition = 1,
                        .comment = L"第一行\r\n第二行"};
  fill(view, typed);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(testing::Message() << "make " << round);
    Shown shown = make(program, view);
    ASSERT_TRUE(shown.appeared) << "no message box";
    EXPECT_EQ(shown.text, L"制作种子成功！");
    EXPECT_EQ(shown.caption, L"制作种子");
    EXPECT_TRUE(shown.hasIcon);
    // The window must stay open after a make, with the inputs left as typed, ready for another.
    EXPECT_TRUE(IsWindow(view.window)) << "the window closed after making";
    expectSameInputs(readInputs(view), typed);

    // What the window passed on reached the file: the trackers, the comment,
    // the piece size of the chosen item, the folder's name.
    std::string written = readFile(torrent);
    ASSERT_FALSE(written.empty()) << "no torrent written";
    // The strings are checked as the file holds them: bytes in code page 936, bencoded as length,
    // colon, bytes. Only the first tracker goes under announce; announce-list is only checked to
    // be there.
    EXPECT_NE(written.find("8:announce" + bencoded(inCodePage936(L"http://甲.example/announce"))), std::string::npos);
    EXPECT_NE(written.find("13:announce-list"), std::string::npos);
    EXPECT_NE(written.find("7:comment" + bencoded(inCodePage936(typed.comment))), std::string::npos);
    // 64KB = 64 × 1024 = 65536, written as the bencoded integer "i65536e".
    EXPECT_NE(written.find("12:piece lengthi65536e"), std::string::npos);
    EXPECT_NE(written.find("4:name" + bencoded(inCodePage936(L"发布 目录"))), std::string::npos);
    // Deleted so the second round has to write the file again.
    DeleteFileW(torrent.c_str());
  }
}

// One window, one make after another; each row's inputs replace the last.
struct Outcome {
  // Label for SCOPED_TRACE, naming the row in a failure.
  const char* what;
  std::wstring message;
  std::wstring written;  // the file that must appear in the save folder; empty: nothing may
};

// All rows share one open window. Each row's fill replaces every input, and the save folder is
// emptied after each make.
TEST_F(TorrentWindowTest, ShowsTheMessageOfEachOutcomeAndWritesOnlyOnSuccess) {
  ScratchFolder work(L"twin-outcomes");
  const std::wstring folderSource = pathIn(work.path(), L"source");
  CreateDirectoryW(folderSource.c_str(), nullptr);
  writeFile(pathIn(folderSource, L"a.txt"), "some bytes");
  const std::wstring lockedSource = pathIn(work.path(), L"locked");
  CreateDirectoryW(lockedSource.c_str(), nullptr);
  writeFile(pathIn(lockedSource, L"held.txt"), "held open elsewhere");
  const std::wstring emptyTree = pathIn(work.path(), L"empty tree");
  CreateDirectoryW(emptyTree.c_str(), nullptr);
  CreateDirectoryW(pathIn(emptyTree, L"nothing").c_str(), nullptr);
  const std::wstring fileSource = pathIn(work.path(), L"影片.part1.mkv");
  writeFile(fileSource, std::string(40000, 'm'));
  const std::wstring saveFolder = pathIn(work.path(), L"out");
  CreateDirectoryW(saveFolder.c_str(), nullptr);

  // A file the hasher cannot open: held without sharing by this process.
  HANDLE held =
      CreateFileW(pathIn(lockedSource, L"held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // A share mode of 0 keeps every other open of the file failing until the CloseHandle at the end
  // of the test.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const std::wstring argumentError = L"制作种子时，参数错误，请检查以上参数是否正确！";
  const Inputs good = {.kindPosition = 1,
                       .source = folderSource,
                       .trackers = L"http://t/announce",
                       .saveFolder = saveFolder,
                       .piecePosition = 0,
                       .comment = L""};
  struct Row {
    Outcome outcome;
    Inputs inputs;
    int unselectedCombo = 0;  // 1: 块大小组合框 without a selection, 2: 目录文件组合框
  };
  std::vector<Row> rows;
  // Copies good and applies one change, so each failing row differs from the successful inputs in
  // exactly one place.
  auto with = [&](auto change) {
    Inputs inputs = good;
    change(inputs);
    return inputs;
  };
  rows.push_back({{"an empty tracker list", argumentError, L""}, with([](Inputs& i) { i.trackers = L""; })});
  rows.push_back({{"an empty save folder", argumentError, L""}, with([](Inputs& i) { i.saveFolder = L""; })});
  // Filled with good's inputs, after which the loop takes away the selection of the combo named by
  // unselectedCombo.
  rows.push_back({{"no piece size selected", argumentError, L""}, good, 1});
  rows.push_back({{"no kind selected", argumentError, L""}, good, 2});
  rows.push_back({{"a file that cannot be hashed", L"制作种子时，计算SHA1值失败！", L""},
                  with([&](Inputs& i) { i.source = lockedSource; })});
  rows.push_back(
      {{"a folder without files", L"制作种子时，编码出错！", L""}, with([&](Inputs& i) { i.source = emptyTree; })});
  rows.push_back({{"a save folder that does not exist", L"制作种子时，写文件失败！", L""},
                  with([&](Inputs& i) { i.saveFolder = pathIn(work.path(), L"missing"); })});
  // The name is cut at the first ".", so "影片.part1.mkv" gives "影片.torrent".
  rows.push_back({{"a single file", L"制作种子成功！", L"影片.torrent"}, with([&](Inputs& i) {
                    i.kindPosition = 0;
                    i.source = fileSource;
                  })});
  rows.push_back({{"a folder", L"制作种子成功！", L"source.torrent"}, good});

  TorrentWindowView view = openTorrentWindow(program);
  ASSERT_TRUE(view.window);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.outcome.what);
    fill(view, row.inputs);
    // Applied after fill, since fill would select an item again. Position -1 is how this test asks
    // for no selection.
    if (row.unselectedCombo) comboSelect(view[row.unselectedCombo == 1 ? L"块大小组合框" : L"目录文件组合框"], -1);
    Shown shown = make(program, view);
    ASSERT_TRUE(shown.appeared) << "no message box";
    EXPECT_EQ(shown.text, row.outcome.message);
    EXPECT_EQ(shown.caption, L"制作种子");
    // After a failure the folder must stay empty. After a success it must hold exactly the one
    // expected file.
    std::vector<std::wstring> names = namesIn(saveFolder);
    if (row.outcome.written.empty()) {
      EXPECT_TRUE(names.empty()) << "something was written";
    } else {
      EXPECT_TRUE(names == std::vector<std::wstring>{row.outcome.written}) << "not the expected file";
    }
    // Emptied so the next row's check starts from an empty folder.
    for (const std::wstring& name : names) DeleteFileW(pathIn(saveFolder, name).c_str());
    ASSERT_TRUE(IsWindow(view.window));
  }
  CloseHandle(held);
}

// Which chooser a button opens, and that cancelling it clears its box.
struct ChooserRow {
  const char* what;
  const wchar_t* button;
  const wchar_t* box;
  // Kind selected before the click, since the source button's chooser follows it.
  int kindPosition;
  bool fileDialog;          // the open-file dialog, else the folder browser
  const wchar_t* expected;  // the folder browser's title line, or the open-file dialog's filter
};

// Looks through every nested child for an exact match of both class and text.
bool holdsText(HWND dialog, const wchar_t* className, const std::wstring& text) {
  for (HWND child : childrenOf(dialog)) {
    if (classOf(child) == className && textOf(child) == text) return true;
  }
  return false;
}

// Looks at every item of every combo box in the dialog. The open-file dialog lists its filters in
// one of them.
bool listsFilter(HWND dialog, const std::wstring& filter) {
  for (HWND child : childrenOf(dialog)) {
    if (classOf(child) != L"ComboBox") continue;
    for (int position = 0; position < comboCount(child); ++position) {
      if (comboText(child, position) == filter) return true;
    }
  }
  return false;
}

TEST_F(TorrentWindowTest, ChoosersFollowTheKindAndCancellingClearsTheirBox) {
  // The source button opens the folder browser for 目录 and the open-file dialog for 文件. The save
  // button opens the folder browser.
  const ChooserRow rows[] = {
      {"source with 目录", L"选择制作按钮", L"制作文件编辑框", 1, false, L"选择目录"},
      {"source with 文件", L"选择制作按钮", L"制作文件编辑框", 0, true, L"所有文件(*.*)"},
      {"save folder", L"选择保存路径按钮", L"保存路径编辑框", 1, false, L"选择保存路径"},
  };
  TorrentWindowView view = openTorrentWindow(program);
  ASSERT_TRUE(view.window);
  for (const ChooserRow& row : rows) {
    SCOPED_TRACE(row.what);
    comboSelect(view[L"目录文件组合框"], row.kindPosition);
    // Filled in first, so that the cancel can be seen to clear the box.
    setTextOf(view[row.box], L"C:\\to be cleared");
    click(view[row.button]);
    // Any #32770 window of the program other than the torrent window itself counts as the chooser.
    HWND chooser =
        program.waitForWindow([&](HWND window) { return window != view.window && classOf(window) == L"#32770"; });
    ASSERT_TRUE(chooser) << "no chooser opened";
    if (row.fileDialog) {
      // Polled for up to three seconds rather than checked once.
      EXPECT_TRUE(waitUntil([&] { return listsFilter(chooser, row.expected); }, 3000)) << "filter not listed";
    } else {
      EXPECT_TRUE(holdsText(chooser, L"Static", row.expected)) << "title line missing";
      bool hasEditBox = false;
      for (HWND child : childrenOf(chooser)) hasEditBox = hasEditBox || classOf(child) == L"Edit";
      EXPECT_TRUE(hasEditBox) << "no box for typing a path";
    }
    // Cancel is pressed like a user would press it. The box must then end up empty.
    click(GetDlgItem(chooser, IDCANCEL));
    ASSERT_TRUE(closedSoon(chooser));
    EXPECT_TRUE(waitUntil([&] { return textOf(view[row.box]).empty(); }, 3000)) << "the box was not cleared";
    EXPECT_TRUE(IsWindow(view.window));
  }
}

TEST_F(TorrentWindowTest, TheChosenFileGoesIntoTheSourceBox) {
  ScratchFolder work(L"twin-choose");
  const std::wstring file = pathIn(work.path(), L"选中的文件.dat");
  writeFile(file, "chosen");

  TorrentWindowView view = openTorrentWindow(program);
  ASSERT_TRUE(view.window);
  comboSelect(view[L"目录文件组合框"], 0);  // 文件
  click(view[L"选择制作按钮"]);
  HWND chooser =
      program.waitForWindow([&](HWND window) { return window != view.window && classOf(window) == L"#32770"; });
  ASSERT_TRUE(chooser);
  // The file-name box of the open-file dialog is the edit box (or the combo
  // box holding one) with the id edt1 or cmb13.
  HWND nameBox = GetDlgItem(chooser, 0x480);
  if (!nameBox) nameBox = GetDlgItem(chooser, 0x47c);
  ASSERT_TRUE(nameBox) << "no file-name box";
  // The full path goes into the name box, so the dialog needs no folder navigation before OK.
  setTextOf(nameBox, file);
  click(GetDlgItem(chooser, IDOK));
  ASSERT_TRUE(closedSoon(chooser));
  EXPECT_TRUE(waitUntil([&] { return textOf(view[L"制作文件编辑框"]) == file; }, 3000))
      << "the box holds something else than the chosen file";
}

TEST_F(TorrentWindowTest, AFolderTypedIntoTheBrowserGoesIntoTheSaveFolderBox) {
  ScratchFolder work(L"twin-browse");
  const std::wstring folder = pathIn(work.path(), L"保存到这里");
  CreateDirectoryW(folder.c_str(), nullptr);

  TorrentWindowView view = openTorrentWindow(program);
  ASSERT_TRUE(view.window);
  click(view[L"选择保存路径按钮"]);
  HWND chooser =
      program.waitForWindow([&](HWND window) { return window != view.window && classOf(window) == L"#32770"; });
  ASSERT_TRUE(chooser);
  HWND pathBox = nullptr;
  for (HWND child : childrenOf(chooser)) {
    // If the browser has several Edit children, the last one found is used.
    if (classOf(child) == L"Edit") pathBox = child;
  }
  ASSERT_TRUE(pathBox) << "no box for typing a path";
  setTextOf(pathBox, folder);
  click(GetDlgItem(chooser, IDOK));
  ASSERT_TRUE(closedSoon(chooser));
  // The box must hold exactly the typed path.
  EXPECT_TRUE(waitUntil([&] { return textOf(view[L"保存路径编辑框"]) == folder; }, 3000))
      << "the box holds something else than the typed folder: "
      << testing::PrintToString(textOf(view[L"保存路径编辑框"]));
}

}  // namespace
}  // namespace twin
