// A task's files on real files in a scratch folder: opened through a handler
// the test registers, a runnable type asked about first, and the Recycle Bin.
#include <gtest/gtest.h>
#include <windows.h>

#include "desktop/file_actions.h"
#include "desktop/user_input.h"
#include "tests/desktop/desktop_test_support.h"

using namespace desktoptest;

namespace {

// Runs a task's file actions on real files through the bridge. The fixture registers the actions
// and notes a user click before each test, then sends "open", "reveal" and "trash" messages
// through BridgeCalls. It checks the answers and what happened: the argument recorder's log, the
// text of each question caught by BoxAnswerer, which files remain, and under Wine the desktop's
// trash folder. The test file type is written to both registry hives and removed from both after
// each test.
constexpr wchar_t kTestClass[] = L"Software\\Classes\\Larkspan.TestDocument";
constexpr wchar_t kTestExtension[] = L"Software\\Classes\\.lktestdoc";

// ASSERT_EQ needs a void function; a failed create ends only this helper, not the test.
void setDefault(HKEY root, const std::wstring& key, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), ERROR_SUCCESS);
  RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

// Where Wine's Recycle Bin keeps files: the desktop's trash folder
// (freedesktop.org's layout) under XDG_DATA_HOME, else under the Linux home,
// seen through drive Z:; "" on Windows.
std::wstring wineTrashFolder() {
  wchar_t text[MAX_PATH] = {};
  // Without WINEHOMEDIR this is not Wine, and the caller skips the trash check.
  if (GetEnvironmentVariableW(L"WINEHOMEDIR", text, MAX_PATH) == 0) return L"";
  std::wstring home = text;
  if (home.rfind(L"\\??\\", 0) == 0) home = home.substr(4);
  if (GetEnvironmentVariableW(L"XDG_DATA_HOME", text, MAX_PATH) > 0 && text[0] == L'/') {
    std::wstring data = L"Z:" + std::wstring(text);
    for (wchar_t& c : data)
      if (c == L'/') c = L'\\';
    return data + L"\\Trash";
  }
  return home + L"\\.local\\share\\Trash";
}

class FileActions : public testing::Test {
 protected:
  void SetUp() override {
    // The bridge member is constructed before SetUp runs, so the actions go into the bridge it has
    // just reset.
    desktop::registerFileActions();
    // Every action is taken as following a click of the user, unless a
    // test says otherwise.
    desktop::noteUserInput();
  }
  void TearDown() override {
    // Both hives, because registerTestHandler writes to both.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      RegDeleteTreeW(root, kTestClass);
      RegDeleteTreeW(root, kTestExtension);
    }
  }
  // A file type of the test's own, opened by the argument recorder. Wine's
  // shell reads file types from the machine's classes only (Windows merges
  // the user's over them), so the type goes into both.
  void registerTestHandler(const std::wstring& recorder) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      setDefault(root, kTestExtension, L"Larkspan.TestDocument");
      setDefault(root, std::wstring(kTestClass) + L"\\shell\\open\\command", L"\"" + recorder + L"\" \"%1\"");
    }
  }
  BridgeCalls bridge;
  support::ScratchFolder folder{L"lk-files"};
};

}  // namespace

TEST_F(FileActions, OpenRunsTheRegisteredHandlerWithTheFile) {
  const std::wstring recorder = folder.file(L"recorder.exe");
  ASSERT_TRUE(placeRecorder(recorder));
  registerTestHandler(recorder);
  const std::wstring document = folder.file(L"报告 一.lktestdoc");
  ASSERT_TRUE(writeFile(document, "x"));
  // The document's name has Chinese and a blank, and it travels as UTF-8.
  Json answer = bridge.call("open", {{"path", desktop::utf8(document)}});
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  // The handler gets the path as one argument, unchanged.
  EXPECT_EQ(recordedArguments(recorder), std::vector<std::string>{desktop::utf8(document)});
}

TEST_F(FileActions, ARunnableTypeIsOpenedOnlyWhenTheUserSaysYes) {
  const std::wstring program = folder.file(L"setup.exe");
  ASSERT_TRUE(placeRecorder(program));
  {
    // The answerer is made before the call because the call waits inside the message box until a
    // button is clicked.
    BoxAnswerer no(IDNO);
    Json answer = bridge.call("open", {{"path", desktop::utf8(program)}});
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["result"]["opened"], false);
    // text() joins the answerer's thread, so the box has been answered and its text kept.
    const std::wstring asked = no.text();
    EXPECT_NE(asked.find(L"setup.exe"), std::wstring::npos) << desktop::utf8(asked);
    EXPECT_NE(asked.find(L"确定要打开吗"), std::wstring::npos) << desktop::utf8(asked);
  }
  // Gives a wrongly started program time to write its log before the empty check.
  Sleep(500);
  EXPECT_TRUE(readFile(program + L".log").empty()) << "the program ran although the user said no";
  // A click is noted again so the second open is not refused for want of one.
  desktop::noteUserInput();
  {
    BoxAnswerer yes(IDYES);
    Json answer = bridge.call("open", {{"path", desktop::utf8(program)}});
    EXPECT_EQ(answer["result"]["opened"], true) << answer.dump();
    EXPECT_TRUE(yes.answered());
  }
  // The recorder run with no arguments logs only "--", so an empty list shows that it ran.
  EXPECT_EQ(recordedArguments(program), std::vector<std::string>{});
}

TEST_F(FileActions, RunnableTypesAreKnownByTheirLastExtensionWhateverTheCase) {
  // Only the last extension counts, and its case is ignored: "b.txt.bat" runs code but "b.exe.txt"
  // does not, and a bare "exe" has no extension.
  for (const wchar_t* name : {L"a.EXE", L"b.txt.bat", L"c.lnk", L"d.Ps1", L"e.msi", L"f.js", L"g.vbs", L"h.scr", L"i.cmd"})
    EXPECT_TRUE(desktop::mayRunCode(std::wstring(L"C:\\x\\") + name)) << desktop::utf8(name);
  for (const wchar_t* name : {L"a.iso", L"b.exe.txt", L"c.mkv", L"exe", L"d.torrent"})
    EXPECT_FALSE(desktop::mayRunCode(std::wstring(L"C:\\x\\") + name)) << desktop::utf8(name);
}

TEST_F(FileActions, NothingIsOpenedOrShownWithoutTheUsersClickFirst) {
  const std::wstring document = folder.file(L"a.txt");
  ASSERT_TRUE(writeFile(document, "x"));
  // Takes away the click SetUp noted, so both actions must be refused.
  desktop::takeUserInput();  // no click since
  for (const char* action : {"open", "reveal"}) {
    Json answer = bridge.call(action, {{"path", desktop::utf8(document)}});
    EXPECT_EQ(answer["ok"], false) << action;
    EXPECT_EQ(answer["error"], "请先在窗口中点击要操作的任务") << action;
  }
}

TEST_F(FileActions, BadArgumentsAreRefusedBeforeAnythingHappens) {
  const std::string missing = desktop::utf8(folder.file(L"gone.bin"));
  struct Case {
    const char* action;
    Json args;
    const char* error;
  };
  // A null error means any refusal passes; the message for a missing file contains its path and is
  // checked after the loop.
  const Case cases[] = {
      {"open", Json::object(), "路径应为文字"},
      {"open", {{"path", 5}}, "路径应为文字"},
      {"open", {{"path", "..\\..\\Windows\\notepad.exe"}}, "相对路径不能包含“..”"},
      {"open", {{"path", "\\\\attacker\\share\\a.txt"}}, "不支持网络路径或设备路径"},
      {"open", {{"path", std::string(40000, 'a')}}, "路径太长"},
      {"open", {{"path", missing}}, nullptr},
      {"reveal", {{"path", missing}}, nullptr},
      {"trash", Json::object(), "没有给出要删除的文件"},
      {"trash", {{"paths", "C:\\a"}}, "没有给出要删除的文件"},
      {"trash", {{"paths", Json::array({missing})}}, "任务的文件已不存在"},
      {"trash", {{"paths", Json::array({"C:\\"})}}, nullptr},
      {"trash", {{"paths", Json::array({desktop::utf8(desktop::engineFolder())})}}, nullptr},
      {"trash", {{"paths", Json::array({"a.bin"})}, {"name", 7}}, "任务名称无效"},
  };
  for (const Case& c : cases) {
    Json answer = bridge.call(c.action, c.args);
    EXPECT_EQ(answer["ok"], false) << c.action << " " << c.args.dump();
    if (c.error != nullptr) {
      EXPECT_EQ(answer["error"], c.error) << c.action << " " << c.args.dump();
    }
  }
  EXPECT_EQ(bridge.call("open", {{"path", missing}})["error"], "文件已不存在：" + missing);
}

TEST_F(FileActions, TrashMovesTheTasksFilesToTheRecycleBinAfterTheUserAgrees) {
  // Names of this run only: the Recycle Bin outlives the scratch folder.
  const std::wstring tag = std::to_wstring(GetTickCount());
  const std::wstring file = folder.file(L"电影-" + tag + L".mkv");
  const std::wstring control = file + L".aria2";
  const std::wstring folderOfTask = folder.file(L"合集-" + tag);
  ASSERT_TRUE(writeFile(file, "movie"));
  ASSERT_TRUE(writeFile(control, "control"));
  ASSERT_TRUE(CreateDirectoryW(folderOfTask.c_str(), nullptr));
  ASSERT_TRUE(writeFile(folderOfTask + L"\\1.bin", "1"));
  // Four paths, one never made; the question and the result count only the three that exist.
  const Json paths = Json::array({desktop::utf8(file), desktop::utf8(control), desktop::utf8(folderOfTask),
                                  desktop::utf8(folder.file(L"never-made.bin"))});
  {
    BoxAnswerer no(IDNO);
    Json answer = bridge.call("trash", {{"name", "电影"}, {"paths", paths}});
    // Answering No gives a cancelled result, not an error.
    EXPECT_EQ(answer["result"]["cancelled"], true) << answer.dump();
    const std::wstring asked = no.text();
    EXPECT_NE(asked.find(L"“电影”"), std::wstring::npos) << desktop::utf8(asked);
    // The question names the task in quotes, the number of files and each file's path.
    EXPECT_NE(asked.find(L" 3 个文件"), std::wstring::npos) << desktop::utf8(asked);
    EXPECT_NE(asked.find(file), std::wstring::npos) << desktop::utf8(asked);
  }
  EXPECT_TRUE(support::pathExists(file)) << "a cancelled question deletes nothing";
  {
    BoxAnswerer yes(IDYES);
    Json answer = bridge.call("trash", {{"name", "电影"}, {"paths", paths}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["result"]["trashed"], 3);
  }
  EXPECT_FALSE(support::pathExists(file));
  EXPECT_FALSE(support::pathExists(control));
  EXPECT_FALSE(support::pathExists(folderOfTask));
  const std::wstring trash = wineTrashFolder();
  if (trash.empty()) return;  // Windows: the shell's own Recycle Bin took them
  // Under Wine the files went to the desktop's trash, not away for good.
  for (const std::wstring& name : {L"电影-" + tag + L".mkv", L"电影-" + tag + L".mkv.aria2", L"合集-" + tag}) {
    EXPECT_TRUE(support::pathExists(trash + L"\\files\\" + name)) << "not in the Recycle Bin: " << desktop::utf8(name);
    // Removes each entry and its .trashinfo record, so runs do not pile up in the user's trash.
    support::removeTree(trash + L"\\files\\" + name);
    DeleteFileW((trash + L"\\info\\" + name + L".trashinfo").c_str());
  }
}
