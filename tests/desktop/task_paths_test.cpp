// Which paths of the page are accepted, and what they become.
#include <gtest/gtest.h>
#include <windows.h>

#include "desktop/task_paths.h"
#include "tests/support/scratch_folder.h"

using namespace desktop;
using nlohmann::json;

// Each case is JSON text as the page sends it; the base holds Chinese characters and a blank, so
// the relative cases show it is put unchanged in front of the given path.
TEST(TaskPaths, AbsoluteAndEngineRelativePathsBecomeFullWindowsPaths) {
  const std::wstring base = L"C:\\程序 目录";
  struct Case {
    json given;
    std::wstring expected;
  };
  // Forward slashes become backslashes, "." and ".." segments fold away, a trailing separator is
  // dropped and the drive letter keeps its case; "./Downloads/a.bin" against the base gives base +
  // "\Downloads\a.bin".
  const Case cases[] = {
      {"C:\\a\\b.iso", L"C:\\a\\b.iso"},
      {"C:/a/b.iso", L"C:\\a\\b.iso"},
      {"c:\\a\\.\\b\\..\\中文 名.mkv", L"c:\\a\\中文 名.mkv"},
      {"C:\\a\\folder\\", L"C:\\a\\folder"},
      {"D:\\x.exe. . ", L"D:\\x.exe"},  // Windows drops trailing dots and blanks: the checked name is the opened one
      {"Downloads/a.bin", L"C:\\程序 目录\\Downloads\\a.bin"},
      {"./Downloads/a.bin", L"C:\\程序 目录\\Downloads\\a.bin"},
      {"a.bin", L"C:\\程序 目录\\a.bin"},
  };
  for (const Case& c : cases) {
    CheckedPath checked = checkTaskPath(c.given, base);
    // The message shows the refused input and the reason, so a failing case names itself.
    EXPECT_TRUE(checked.ok) << c.given << ": " << checked.error;
    EXPECT_EQ(checked.path, c.expected) << c.given;
  }
}

TEST(TaskPaths, EverythingElseIsRefusedWithAChineseReason) {
  // The string built with an explicit length of 6 keeps its embedded NUL, which a conversion from
  // a plain literal would stop at; the run of kMaxPathUnits + 1 letters is one unit past the
  // limit.
  const json cases[] = {
      nullptr,
      12,
      json::array({"C:\\a"}),
      "",
      std::string(kMaxPathUnits + 1, 'a'),
      "\\\\server\\share\\a.iso",  // would hand the user's credentials to that server
      "//server/share/a.iso",
      "\\\\?\\C:\\a.iso",
      "\\\\.\\PhysicalDrive0",
      "\\Windows\\a.iso",  // root-relative: which drive?
      "C:a.iso",           // drive-relative
      "C:\\a.txt:stream",  // an alternate data stream
      "..\\outside.txt",
      "Downloads/../../outside.txt",
      "C:\\a\"b",
      "C:\\a\nb",
      std::string("C:\\a\0b", 6),
      "C:\\a?.txt",
      "C:\\a\xff\xfe.txt",  // not UTF-8
  };
  for (const json& given : cases) {
    CheckedPath checked = checkTaskPath(given, L"C:\\base");
    // The replace handler lets the case holding invalid UTF-8 be printed; with the default handler
    // dump would throw instead.
    EXPECT_FALSE(checked.ok) << given.dump(-1, ' ', true, json::error_handler_t::replace);
    ASSERT_FALSE(checked.error.empty());
    // The reason must start with a byte of 0x80 or above, a non-ASCII lead byte, which UTF-8
    // Chinese text has and an English message does not.
    EXPECT_GE(static_cast<unsigned char>(checked.error[0]), 0x80) << checked.error;
  }
}

TEST(TaskPaths, AMissingFileIsNamedInPlainWords) {
  support::ScratchFolder folder(L"lk-paths");
  const std::wstring present = folder.file(L"有.bin");
  // CREATE_NEW fails on an existing file, so the scratch folder is known to start without it.
  HANDLE file = CreateFileW(present.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(checkExistingTaskPath(utf8(present), L"").ok);
  // A bare name is resolved against the folder passed as the base.
  EXPECT_TRUE(checkExistingTaskPath("有.bin", folder.path()).ok) << "relative to the engine's folder";
  CheckedPath missing = checkExistingTaskPath(utf8(folder.file(L"无.bin")), L"");
  EXPECT_FALSE(missing.ok);
  // The reason is a fixed prefix followed by the missing file's full path in UTF-8.
  EXPECT_EQ(missing.error, "文件已不存在：" + utf8(folder.file(L"无.bin")));
}
