/*
 * Tests repairEngineSession, which leaves one whole session file at the path the conf's input-file
 * names. Each parameterised case lays down aria2.session and aria2.session__temp in a scratch
 * folder, runs the repair, and checks the session's bytes and whether the temporary file remains.
 * A second test covers an absolute session path and a conf that names no session.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "app/engine_keeper.h"
#include "base/file_replace.h"
#include "tests/support/scratch_folder.h"

namespace {

struct RepairCase {
  const char* what;
  const char* session;  // nullptr: no such file
  const char* temp;     // aria2.session__temp
  const char* expectedSession;
  // Whether aria2.session__temp must still exist after the repair.
  bool tempStays;
};

class SessionRepair : public testing::TestWithParam<RepairCase> {};

TEST_P(SessionRepair, LeavesAWholeSession) {
  const RepairCase& c = GetParam();
  support::ScratchFolder folder(L"session_repair");
  const AnsiText run = toAnsi(folder.path().c_str());
  if (c.session) {
    ASSERT_TRUE(replaceFileAtomically(run + "\\aria2.session", c.session));
  }
  if (c.temp) {
    ASSERT_TRUE(replaceFileAtomically(run + "\\aria2.session__temp", c.temp));
  }

  // input-file and save-session both name the relative aria2.session, so the repair works inside
  // the run folder.
  repairEngineSession(run, parseEngineConf("input-file=aria2.session\nsave-session=aria2.session\n"));

  std::string session;
  ASSERT_TRUE(readWholeFile(run + "\\aria2.session", session)) << c.what;
  EXPECT_EQ(session, c.expectedSession) << c.what;
  EXPECT_EQ(support::pathExists(folder.file(L"aria2.session__temp")), c.tempStays) << c.what;
}

const char kTask[] = "http://example.com/a\n gid=0123456789abcdef\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRepair,
    testing::Values(
        RepairCase{"a whole session stays", kTask, nullptr, kTask, false},
        // A save cut short while writing its temporary file: the old session wins.
        RepairCase{"half-written temporary file is ignored", kTask, "http://exa", kTask, true},
        // Removed the old file, crashed before the rename: the new one is whole.
        RepairCase{"finished temporary file is moved into place", nullptr, kTask, kTask, false},
        RepairCase{"no session at all gives an empty one", nullptr, nullptr, "", false}));

TEST(SessionRepairPaths, AbsoluteAndEmptyNamesAreHandled) {
  support::ScratchFolder folder(L"session_repair");
  support::ScratchFolder elsewhere(L"session_elsewhere");
  const AnsiText run = toAnsi(folder.path().c_str());
  const AnsiText absolute = toAnsi(elsewhere.file(L"tasks.session").c_str());
  // An absolute input-file: the session is created at that path, and the run folder stays empty.
  repairEngineSession(run, parseEngineConf("input-file=" + absolute + "\n"));
  EXPECT_TRUE(support::pathExists(elsewhere.file(L"tasks.session")));
  EXPECT_TRUE(support::namesIn(folder.path()).empty());

  repairEngineSession(run, parseEngineConf("enable-rpc=true\n"));  // no session named: nothing to do
  EXPECT_TRUE(support::namesIn(folder.path()).empty());
}

}  // namespace
