// The download-engine launcher against our fake engine (fake_engine.exe,
// copied under the engine's name). Wine's process snapshot lists Wine
// processes only, so every running engine here is that Windows program.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/launcher.h"
#include "tests/launcher/test_processes.h"

using namespace test_support;

namespace {

const wchar_t kFakeEngine[] = L"fake_engine.exe";

// Each test starts with no engine running; every engine it causes runs from
// one of its scratch folders, which end it when they go.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(processIdsNamed(L"aria2c.exe").empty()) << "an aria2c.exe from an earlier test still runs";
  }

  // Calls the launcher as start-up does: the run directory is also the
  // current directory.
  void launchFrom(const std::wstring& folder) {
    wchar_t previous[4096] = {};
    GetCurrentDirectoryW(4096, previous);
    SetCurrentDirectoryW(folder.c_str());
    ensureDownloadEngineIn(toAnsi(folder.c_str()));
    SetCurrentDirectoryW(previous);
  }
};

// A run directory "<outer>\Lark span 运行 目录" beside a decoy "<outer>\Lark.exe":
// an unquoted command line would start the decoy, as Windows tries each
// blank-separated prefix of the line as a program name.
struct RunDirectoryWithDecoy {
  explicit RunDirectoryWithDecoy(const std::wstring& name)
      : outer(L"外层"), path(outer.file(name)), decoy(outer.file(L"Lark.exe")) {
    CreateDirectoryW(path.c_str(), nullptr);
    copied = copyFromOutput(kFakeEngine, decoy);
  }
  bool decoyStarted() const {
    Record record;
    return waitForRecord(decoy, record, 0);
  }
  std::wstring file(const std::wstring& name) const { return path + L"\\" + name; }

  ScratchFolder outer;
  std::wstring path;
  std::wstring decoy;
  bool copied = false;
};

TEST_F(Launcher, StartsTheEngineHiddenFromARunDirectoryWithBlanksAndChineseCharacters) {
  RunDirectoryWithDecoy run(L"Lark span 运行 目录");
  ASSERT_TRUE(run.copied);
  const std::wstring engine = run.file(L"aria2c.exe");
  ASSERT_TRUE(copyFromOutput(kFakeEngine, engine));

  launchFrom(run.path);

  Record record;
  ASSERT_TRUE(waitForRecord(engine, record, 15000)) << "the engine was not started";
  EXPECT_FALSE(run.decoyStarted()) << "the command line started " << utf8(run.decoy);
  EXPECT_EQ(record["commandline"], utf8(L"\"" + engine + L"\" --conf-path=aria2.conf -D"));
  EXPECT_EQ(record["directory"], utf8(run.path));
  EXPECT_TRUE(std::stoul(record["flags"]) & STARTF_USESHOWWINDOW);
  EXPECT_EQ(record["showwindow"], std::to_string(SW_HIDE));
  // Not waited for: it still runs after the launcher has returned.
  EXPECT_TRUE(processAlive(std::stoul(record["pid"])));
}

// A running engine counts whatever the letter case of its file name and
// whichever folder it was started from.
class LauncherWithEngineRunning : public Launcher, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(LauncherWithEngineRunning, StartsNoSecondEngine) {
  ScratchFolder elsewhere(L"另一个 文件夹");
  const std::wstring runningEngine = elsewhere.file(GetParam());
  ASSERT_TRUE(copyFromOutput(kFakeEngine, runningEngine));
  ChildProcess first;
  ASSERT_TRUE(first.start(L"\"" + runningEngine + L"\"", elsewhere.path()));
  Record firstRecord;
  ASSERT_TRUE(waitForRecord(runningEngine, firstRecord, 15000));
  // The snapshot reports the name as spelt on disk, so the case really differs.
  ASSERT_TRUE(isProcessRunning(toAnsi(GetParam()), true));

  ScratchFolder run(L"运行 目录");
  const std::wstring ownEngine = run.file(L"aria2c.exe");
  ASSERT_TRUE(copyFromOutput(kFakeEngine, ownEngine));
  launchFrom(run.path());

  // Process creation is synchronous: a second engine would be listed by now.
  EXPECT_EQ(processIdsNamed(L"aria2c.exe"), std::vector<DWORD>{first.id()});
  Record none;
  EXPECT_FALSE(waitForRecord(ownEngine, none, 500));
}

INSTANTIATE_TEST_SUITE_P(AnyCase, LauncherWithEngineRunning,
                         ::testing::Values(L"ARIA2C.EXE", L"Aria2C.exe", L"aria2c.EXE"));

TEST_F(Launcher, WithoutAnEngineFileStartsNothing) {
  ScratchFolder run(L"空 目录");
  launchFrom(run.path());
  EXPECT_TRUE(processIdsNamed(L"aria2c.exe").empty());
}

TEST_F(Launcher, AFolderNamedLikeTheEngineFailsQuietly) {
  ScratchFolder run(L"带 文件夹 的 目录");
  const std::wstring folder = run.file(L"aria2c.exe");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  launchFrom(run.path());
  EXPECT_TRUE(processIdsNamed(L"aria2c.exe").empty());
  EXPECT_TRUE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// The whole program: started from another current directory, it starts the
// engine in its own folder, and the engine outlives it.
class Program : public Launcher {
 protected:
  // Copies the program (and the engine stand-in it needs, once built) into
  // `run` and starts it from the temp folder.
  template <typename Folder>
  void startProgram(const Folder& run, ChildProcess& program) {
    ASSERT_TRUE(copyFromOutput(L"Larkspan.exe", run.file(L"Larkspan.exe")));
    if (pathExists(programFolder() + L"\\node.dll")) {
      ASSERT_TRUE(copyFromOutput(L"node.dll", run.file(L"node.dll")));
    }
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_TRUE(program.start(L"\"" + run.file(L"Larkspan.exe") + L"\"", temp));
  }

  // Closes every window of the program as its frame's close box would.
  static void closeProgram(const ChildProcess& program) {
    for (HWND window : program.windows()) PostMessageW(window, WM_CLOSE, 0, 0);
  }

  // True once the program shows its main window (a message box saying that
  // something is missing does not count).
  static bool waitForMainWindow(const ChildProcess& program) {
    for (int waited = 0; waited < 20000; waited += 50) {
      for (HWND window : program.windows()) {
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (std::wstring(className) == L"LarkspanForm") return true;
      }
      if (!program.running()) return false;
      Sleep(50);
    }
    return false;
  }
};

TEST_F(Program, StartsTheEngineInItsFolderAndLeavesItRunningAtExit) {
  RunDirectoryWithDecoy run(L"Lark span 程序 目录");
  ASSERT_TRUE(run.copied);
  const std::wstring engine = run.file(L"aria2c.exe");
  ASSERT_TRUE(copyFromOutput(kFakeEngine, engine));
  ChildProcess program;
  startProgram(run, program);

  Record record;
  ASSERT_TRUE(waitForRecord(engine, record, 20000)) << "the program started no engine";
  EXPECT_FALSE(run.decoyStarted()) << "the command line started " << utf8(run.decoy);
  EXPECT_EQ(record["commandline"], utf8(L"\"" + engine + L"\" --conf-path=aria2.conf -D"));
  EXPECT_EQ(record["directory"], utf8(run.path));
  EXPECT_EQ(record["showwindow"], std::to_string(SW_HIDE));

  ASSERT_TRUE(waitForMainWindow(program));
  closeProgram(program);
  ASSERT_TRUE(program.waitForExit(20000)) << "the program did not end when its window closed";
  EXPECT_TRUE(processAlive(std::stoul(record["pid"]))) << "the engine ended with the program";
}

TEST_F(Program, WithoutAnEngineGoesOnToShowItsWindow) {
  ScratchFolder run(L"无 引擎 目录");
  ChildProcess program;
  startProgram(run, program);
  EXPECT_TRUE(waitForMainWindow(program));
  EXPECT_TRUE(processIdsNamed(L"aria2c.exe").empty());
  closeProgram(program);
  EXPECT_TRUE(program.waitForExit(20000));
}

}  // namespace
