// isProcessRunning's name comparison against a running process: only A-Z
// fold, and a double-byte character of code page 936 is never split, even
// when its trail byte is a capital letter's code (0x8141 is U+4E04, its trail
// byte is 'A').
#include <gtest/gtest.h>

#include <windows.h>

#include "app/launcher.h"
#include "tests/launcher/test_processes.h"

using namespace test_support;

namespace {

// A running fake engine named 下载<U+4E04>Q.exe, asked for by variants of its name.
struct Query {
  AnsiText name;
  bool exact;
  bool found;
};

#define DOWNLOAD "\xCF\xC2\xD4\xD8"  // 下载
TEST(IsProcessRunning, ComparesNamesAsTheTableSays) {
  ScratchFolder folder(L"进程 名称");
  const std::wstring engine = folder.file(L"下载\u4E04Q.exe");
  ASSERT_TRUE(copyFromOutput(L"fake_engine.exe", engine));
  ChildProcess process;
  ASSERT_TRUE(process.start(L"\"" + engine + L"\"", folder.path()));
  Record record;
  ASSERT_TRUE(waitForRecord(engine, record, 15000));

  const Query table[] = {
      {DOWNLOAD "\x81"
                "AQ.exe",
       false, true},
      {DOWNLOAD "\x81"
                "AQ.exe",
       true, true},
      {DOWNLOAD "\x81"
                "Aq.EXE",
       false, true},  // ASCII letters fold
      {DOWNLOAD "\x81"
                "Aq.exe",
       true, false},  // ... but not when exact
      {DOWNLOAD "\x81"
                "aQ.exe",
       false, false},  // 0x8161 is another character
      {DOWNLOAD "\x81"
                "aQ.exe",
       true, false},
      {"\x81"
       "AQ.exe",
       false, false},  // whole names only
      {DOWNLOAD "\x81", false, false},
  };
  for (const Query& row : table) {
    EXPECT_EQ(isProcessRunning(row.name, row.exact), row.found) << "for \"" << row.name << "\", exact " << row.exact;
  }
}

}  // namespace
