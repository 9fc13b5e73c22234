// A make in the torrent window of the real program, on a large sparse file so
// it runs long enough to be watched, answered, cancelled and closed on.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/torrent_window/program_session.h"
#include "tests/torrent_window/window_driver.h"

namespace twin {
namespace {

const std::wstring kCloseQuestion = L"正在制作种子。要停止制作并关闭窗口吗？";

// 32 GiB that take no room: long enough to hash that every test below ends
// it by a cancel.
void makeSparseFile(const std::wstring& path, int64_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER end;
  end.QuadPart = size;
  ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
}

constexpr int64_t kLargeSize = int64_t{32} << 30;

// A message box answered with the button `id`.
Shown answerWith(const ProgramSession& program, int id) {
  Shown shown;
  HWND box = program.waitForWindow(isMessageBox, 20000);
  if (!box) return shown;
  shown.appeared = true;
  shown.caption = textOf(box);
  shown.text = messageBoxText(box);
  click(GetDlgItem(box, id));
  closedSoon(box);
  return shown;
}

int progressOf(HWND bar) { return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)); }

bool making(const TorrentWindowView& view) { return textOf(view[L"制作发布文件按钮"]) == L"取消"; }

class MakingTest : public TorrentWindowTest {
 protected:
  void SetUp() override {
    TorrentWindowTest::SetUp();
    large = pathIn(work.path(), L"大文件.bin");
    makeSparseFile(large, kLargeSize);
    saveFolder = pathIn(work.path(), L"种子");
    CreateDirectoryW(saveFolder.c_str(), nullptr);
  }

  // The window with the large file as its source.
  TorrentWindowView openFilled(int piecePosition) {
    TorrentWindowView view = openTorrentWindow(program);
    if (!view.window) return view;
    fill(view, {.kindPosition = 0,
                .source = large,
                .trackers = L"http://t.example/announce",
                .saveFolder = saveFolder,
                .piecePosition = piecePosition,
                .comment = L""});
    return view;
  }

  ScratchFolder work{L"twin-making"};
  std::wstring large;
  std::wstring saveFolder;
};

TEST_F(MakingTest, AdvisesAPieceSizeShowsProgressKeepsTheProgramAnsweringAndCancelsCleanly) {
  TorrentWindowView view = openFilled(0);
  ASSERT_TRUE(view.window);

  // Once the source is known: 32 GiB in 32 KB pieces.
  EXPECT_TRUE(waitUntil([&] { return textOf(view[L"块数标签"]).find(L"1,048,576 块") != std::wstring::npos; }))
      << "piece count shown: " << testing::PrintToString(textOf(view[L"块数标签"]));
  EXPECT_NE(textOf(view[L"块数标签"]).find(L"种子文件约 20.0 MB"), std::wstring::npos);

  // Over 100,000 pieces: the make asks first. 取消 makes nothing.
  click(view[L"制作发布文件按钮"]);
  Shown question = answerWith(program, IDCANCEL);
  ASSERT_TRUE(question.appeared) << "no question about the piece size";
  EXPECT_NE(question.text.find(L"改用 512KB"), std::wstring::npos) << testing::PrintToString(question.text);
  Sleep(300);
  EXPECT_FALSE(making(view)) << "a make started after 取消";
  EXPECT_EQ(comboSelection(view[L"块大小组合框"]), 0);

  // 是 takes the advised size (512 KB: 65,536 pieces) and makes.
  click(view[L"制作发布文件按钮"]);
  ASSERT_TRUE(answerWith(program, IDYES).appeared);
  EXPECT_EQ(comboSelection(view[L"块大小组合框"]), 4);
  EXPECT_TRUE(waitUntil([&] { return textOf(view[L"块数标签"]).find(L"65,536 块") != std::wstring::npos; }));
  ASSERT_TRUE(waitUntil([&] { return making(view); })) << "the make button does not read 取消";

  for (const wchar_t* input : {L"制作文件编辑框", L"选择制作按钮", L"保存路径编辑框", L"选择保存路径按钮",
                               L"服务器列表编辑框", L"注释编辑框", L"块大小组合框", L"目录文件组合框", L"做种复选框"}) {
    EXPECT_FALSE(IsWindowEnabled(view[input])) << "enabled during the make: " << testing::PrintToString(input);
  }
  EXPECT_TRUE(IsWindowEnabled(view[L"制作发布文件按钮"]));
  EXPECT_TRUE(IsWindowEnabled(view[L"关闭按钮"]));

  // The bar moves on while the program goes on answering.
  HWND bar = view[L"进度条"];
  ASSERT_TRUE(waitUntil([&] { return progressOf(bar) > 0; }, 30000)) << "the progress bar does not move";
  int first = progressOf(bar);
  int answered = 0;
  const int probes = 10;
  for (int probe = 0; probe < probes; ++probe) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(program.mainWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &result)) ++answered;
    Sleep(50);
  }
  EXPECT_EQ(answered, probes) << "the main window did not answer WM_NULL within 100 ms during the make";
  EXPECT_TRUE(waitUntil([&] { return progressOf(bar) > first; }, 30000)) << "the progress bar stopped at " << first;
  std::wstring line = textOf(view[L"进度标签"]);
  EXPECT_NE(line.find(L"%"), std::wstring::npos) << testing::PrintToString(line);
  EXPECT_NE(line.find(L"/s"), std::wstring::npos) << testing::PrintToString(line);
  EXPECT_NE(line.find(L"剩余"), std::wstring::npos) << testing::PrintToString(line);
  std::wstring file = textOf(view[L"当前文件标签"]);
  EXPECT_NE(file.find(L"大文件.bin"), std::wstring::npos) << "not the file being read: " << testing::PrintToString(file);

  click(view[L"制作发布文件按钮"]);  // 取消
  Shown cancelled = answerWith(program, IDOK);
  ASSERT_TRUE(cancelled.appeared);
  EXPECT_EQ(cancelled.text, L"已取消制作种子。");
  EXPECT_EQ(cancelled.caption, L"制作种子");
  EXPECT_TRUE(namesIn(saveFolder).empty()) << "a .torrent or a temporary file was left";
  EXPECT_FALSE(making(view));
  EXPECT_TRUE(IsWindowEnabled(view[L"制作文件编辑框"]));
  EXPECT_EQ(textOf(view[L"制作文件编辑框"]), large) << "the inputs changed";
}

// How the window is closed during a make.
struct CloseWay {
  const char* what;
  void (*close)(const TorrentWindowView& view);
};

const CloseWay kCloseWays[] = {
    {"关闭", [](const TorrentWindowView& view) { click(view[L"关闭按钮"]); }},
    {"Escape",
     [](const TorrentWindowView& view) {
       HWND focus = view[L"制作发布文件按钮"];
       PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
       PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0010001);
     }},
    {"the frame", [](const TorrentWindowView& view) { PostMessageW(view.window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

TEST_F(MakingTest, ClosingDuringAMakeAsksFirstThenCancelsAndCloses) {
  for (const CloseWay& way : kCloseWays) {
    SCOPED_TRACE(way.what);
    TorrentWindowView view = openFilled(6);  // 2048KB: no question about the piece size
    ASSERT_TRUE(view.window);
    click(view[L"制作发布文件按钮"]);
    ASSERT_TRUE(waitUntil([&] { return making(view); }));

    // 否 keeps the window and the make.
    way.close(view);
    Shown asked = answerWith(program, IDNO);
    ASSERT_TRUE(asked.appeared) << "closing did not ask";
    EXPECT_EQ(asked.text, kCloseQuestion);
    Sleep(300);
    EXPECT_TRUE(IsWindow(view.window));
    EXPECT_TRUE(making(view)) << "the make stopped after 否";

    // 是 cancels the make and closes the window, with no message of its own.
    way.close(view);
    ASSERT_TRUE(answerWith(program, IDYES).appeared) << "closing did not ask again";
    EXPECT_TRUE(closedSoon(view.window)) << "the window stayed open";
    EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(program.mainWindow()) != FALSE; }, 5000));
    EXPECT_FALSE(program.waitForWindow(isMessageBox, 500)) << "a message box followed the close";
    EXPECT_TRUE(namesIn(saveFolder).empty()) << "a .torrent or a temporary file was left";
  }
}

}  // namespace
}  // namespace twin
