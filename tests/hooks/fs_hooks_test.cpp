// The five file-system hooks over a loaded store, their operating-system
// fall-backs, and their registration with the engine (the stand-in).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/pack_store.h"
#include "resources/program_pack.h"
#include "tests/pack_store/pack_builder.h"
#include "tests/standin/standin_client.h"
#include "webview/fs_hooks.h"

namespace {

// The index.html member; every read through the page handle is compared against these bytes.
const ByteArray kPage = patternBytes(5000, 3);

// Member 2 is the page, so the handle's low half really is the index.
class FsHooks : public testing::Test {
 protected:
  // Loads the two-member pack once for the whole suite. The store identifier 0xFFFF becomes the
  // high half of the page handle fsOpen gives, which kPageHandle relies on.
  static void SetUpTestSuite() {
    store = new PackStore();
    ByteArray pack = buildPack({{"notes.txt", patternBytes(40, 9)}, {"index.html", kPage}});
    ASSERT_TRUE(store->loadPack(pack));
    ASSERT_EQ(store->storeIdentifier(), 0xFFFF);
    connectFileSystemHooks(store, nullptr);
  }
  // Detaches the hooks before the store they read is deleted.
  static void TearDownTestSuite() {
    connectFileSystemHooks(nullptr, nullptr);
    delete store;
    store = nullptr;
  }
  // Every opener of the page shares one handle and position, so closing it here undoes whatever
  // position an earlier test left behind.
  void SetUp() override { fsClose(pageHandle()); }  // position back to 0

  static intptr_t open(const std::string& path) { return fsOpen(reinterpret_cast<intptr_t>(path.c_str())); }
  static intptr_t pageHandle() { return open("file:\\\\index.html"); }
  // Origin 1 is the current position, so a seek by 0 moves nothing and returns where the handle
  // stands.
  static intptr_t position(intptr_t handle) { return fsSeek(handle, 0, 1); }

  static inline PackStore* store = nullptr;
};

// The store's handle for member 2, as fsOpen hands it out: 32 bits,
// sign-extended on x86-64.
const intptr_t kPageHandle = static_cast<int32_t>(0xFFFF0002u);

struct OpenCase {
  const char* what;
  std::string path;
  bool opens;
};

// After the C escapes, the page name is "file:" followed by two backslashes and "index.html". It
// must match as a case-insensitive substring anywhere in the path. A shorter or differently spelt
// name is refused, and so is another member's name.
TEST_F(FsHooks, OpenFindsThePageNameAnywhereWithCaseIgnored) {
  const OpenCase cases[] = {
      {"exact", "file:\\\\index.html", true},
      {"upper case", "FILE:\\\\INDEX.HTML", true},
      {"mixed case", "File:\\\\Index.Html", true},
      {"prefix and suffix", "C:\\app\\file:\\\\index.html?x=1", true},
      {"after a double-byte character",
       "\xD6\xD0"
       "file:\\\\index.html",
       true},
      {"name without scheme", "index.html", false},
      {"one backslash", "file:\\index.html", false},
      {"forward slashes", "file://index.html", false},
      {"other member", "file:\\\\notes.txt", false},
      {"empty", "", false},
      // 0x81 leads a double-byte character whose trail byte is the 'f':
      // the name does not start there.
      {"trail byte taken for the name",
       "\x81"
       "file:\\\\index.html",
       false},
      {"cut short", "file:\\\\index.htm", false},
  };
  // A refused path gives 0, not -1. An accepted path gives the same page handle whatever surrounds
  // the name.
  for (const OpenCase& c : cases) EXPECT_EQ(open(c.path), c.opens ? kPageHandle : 0) << c.what;
  EXPECT_EQ(fsOpen(0), 0) << "null path";
}

// Both opens return one value, so a 10-byte read through first moves second to 10. fsClose puts
// the shared position back to 0 without making the handle unusable, so the next read returns the
// page's first 4 bytes.
TEST_F(FsHooks, OpenersShareOneHandleAndOnePosition) {
  intptr_t first = pageHandle();
  intptr_t second = pageHandle();
  ASSERT_EQ(first, second);
  char buffer[16];
  ASSERT_EQ(fsRead(first, reinterpret_cast<intptr_t>(buffer), 10), 10);
  EXPECT_EQ(position(second), 10);
  fsClose(first);
  EXPECT_EQ(position(second), 0);
  // A closed handle stays usable.
  EXPECT_EQ(fsRead(second, reinterpret_cast<intptr_t>(buffer), 4), 4);
  EXPECT_EQ(std::memcmp(buffer, kPage.data(), 4), 0);
}

// Origins 0, 1 and 2 are start, current and end, and each call returns the new position. 100 from
// the start gives 100, then +50 gives 150, -20 gives 130, and end-10 gives size-10.
TEST_F(FsHooks, SizeAndSeekFromEachOrigin) {
  intptr_t page = pageHandle();
  const intptr_t size = static_cast<intptr_t>(kPage.size());
  EXPECT_EQ(fsSize(page), size);
  EXPECT_EQ(fsSeek(page, 100, 0), 100);
  EXPECT_EQ(fsSeek(page, 50, 1), 150);
  EXPECT_EQ(fsSeek(page, -20, 1), 130);
  EXPECT_EQ(fsSeek(page, 0, 2), size);
  EXPECT_EQ(fsSeek(page, -10, 2), size - 10);
  EXPECT_EQ(fsSeek(page, 5, 3), -1) << "unknown origin";
  EXPECT_EQ(position(page), size - 10) << "a refused seek leaves the position";
}

TEST_F(FsHooks, ReadsThePageWholeAndNeverPastItsEnd) {
  intptr_t page = pageHandle();
  // The buffer is 64 bytes longer than the page and filled with 0x5A, so any byte copied past the
  // member's end would show.
  std::vector<char> buffer(kPage.size() + 64, '\x5A');
  EXPECT_EQ(fsRead(page, reinterpret_cast<intptr_t>(buffer.data()), fsSize(page)), static_cast<intptr_t>(kPage.size()));
  EXPECT_EQ(std::memcmp(buffer.data(), kPage.data(), kPage.size()), 0);
  EXPECT_EQ(fsRead(page, reinterpret_cast<intptr_t>(buffer.data()), 10), 0) << "at the end";

  // A read that would pass the end copies what is left and says so.
  std::fill(buffer.begin(), buffer.end(), '\x5A');
  fsSeek(page, -3, 2);
  // From size-3, a request for 10 returns 3, leaves buffer[3] untouched, and moves the position
  // exactly to the end, not past it.
  EXPECT_EQ(fsRead(page, reinterpret_cast<intptr_t>(buffer.data()), 10), 3);
  EXPECT_EQ(std::memcmp(buffer.data(), kPage.data() + kPage.size() - 3, 3), 0);
  EXPECT_EQ(buffer[3], '\x5A') << "nothing copied past the member's end";
  EXPECT_EQ(position(page), static_cast<intptr_t>(kPage.size()));

  // Counts of 0 or below copy nothing.
  fsSeek(page, 0, 0);
  EXPECT_EQ(fsRead(page, reinterpret_cast<intptr_t>(buffer.data()), 0), 0);
  EXPECT_EQ(fsRead(page, reinterpret_cast<intptr_t>(buffer.data()), -5), 0);
  EXPECT_EQ(position(page), 0);
}

// Points the hooks at a store loaded from programPack, reads its index.html whole and compares it
// with memberData. The suite's store is reconnected at the end because this local store is
// destroyed when the test returns.
TEST_F(FsHooks, ReadOfTheProgramsOwnPageIsByteExact) {
  PackStore program;
  ASSERT_TRUE(program.loadPack(programPack()));
  connectFileSystemHooks(&program, nullptr);
  intptr_t page = pageHandle();
  const intptr_t size = fsSize(page);
  ASSERT_GT(size, 0);
  ByteArray expected = program.memberData("index.html");
  std::vector<char> buffer(static_cast<size_t>(size));
  EXPECT_EQ(fsRead(page, reinterpret_cast<intptr_t>(buffer.data()), size), size);
  EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), expected.size()), 0);
  fsClose(page);
  connectFileSystemHooks(store, nullptr);
}

TEST_F(FsHooks, AllOnesHandleIsAStoreHandleThatNamesNoMember) {
  // 0xFFFFFFFF: store 0xFFFF, index 65535. On x86-64 the same low 32 bits
  // arrive sign-extended (-1) or not; both are judged alike.
  const intptr_t handles[] = {-1, static_cast<intptr_t>(0xFFFFFFFFu), kPageHandle + 7 /* index 9 */};
  for (intptr_t handle : handles) {
    char buffer[8] = {'k', 'e', 'e', 'p', 0, 0, 0, 0};
    EXPECT_EQ(fsSize(handle), 0);
    EXPECT_EQ(fsSeek(handle, 0, 0), -1);
    EXPECT_EQ(fsRead(handle, reinterpret_cast<intptr_t>(buffer), 4), 0);
    EXPECT_EQ(std::string(buffer), "keep");
    EXPECT_EQ(fsClose(handle), 0);
  }
}

TEST_F(FsHooks, IndexZeroHandleGoesToTheOperatingSystem) {
  // 0xFFFF0000 carries the store's half with index 0. Unlike the index-9 handles above, which the
  // store refuses itself, this one is not treated as a member.
  const intptr_t handle = static_cast<int32_t>(0xFFFF0000u);
  // The store would answer 0 and -1 without asking anyone; the system's
  // failure values show the call went to it.
  EXPECT_EQ(fsSize(handle), -1) << "GetFileSize failed: INVALID_FILE_SIZE";
  EXPECT_EQ(fsSeek(handle, 0, 0), HFILE_ERROR);
  char buffer[4];
  EXPECT_EQ(fsRead(handle, reinterpret_cast<intptr_t>(buffer), 4), 0);
}

// The temporary file's own handle goes straight to the hooks. After 16 bytes are written, a seek
// to 4 and then +2 lands at 6, and a 4-byte read gives "6789". A seek to end-2 gives 14, and a
// request for 8 there returns 2. fsClose must close the system handle, so CloseHandle afterwards
// fails.
TEST_F(FsHooks, OperatingSystemFallBacksOnARealFile) {
  wchar_t folder[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"lkh", 0, path);
  const std::string content = "0123456789abcdef";
  HANDLE file =
      CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  const intptr_t handle = reinterpret_cast<intptr_t>(file);

  EXPECT_EQ(fsSize(handle), 16);
  EXPECT_EQ(fsSeek(handle, 4, 0), 4);
  EXPECT_EQ(fsSeek(handle, 2, 1), 6);
  char buffer[8] = {};
  EXPECT_EQ(fsRead(handle, reinterpret_cast<intptr_t>(buffer), 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(fsSeek(handle, -2, 2), 14);
  EXPECT_EQ(fsRead(handle, reinterpret_cast<intptr_t>(buffer), 8), 2) << "what ReadFile reports";
  EXPECT_EQ(fsClose(handle), 0);
  EXPECT_FALSE(CloseHandle(file)) << "fsClose closed the system's handle";
  DeleteFileW(path);
}

// With no table connected, registration returns false and wkeSetFileSystem is never called. With a
// table, the five adapters must all be nonzero and go to wkeSetFileSystem once, in the order open,
// close, size, read, seek. A second registration still returns true but leaves the table and the
// call count alone.
TEST_F(FsHooks, RegisteredOnceThroughAdaptersTheEngineCanCall) {
  StandIn engine;
  ASSERT_TRUE(engine.loaded());
  engine.clearCalls();
  // Without a table to fill nothing is made and the engine is told nothing.
  EXPECT_FALSE(registerFileSystemHooks(fsOpen, fsClose, fsSize, fsRead, fsSeek));
  EXPECT_TRUE(engine.callsOf("wkeSetFileSystem").empty());

  FsHookTable table;
  connectFileSystemHooks(store, &table);

  ASSERT_TRUE(registerFileSystemHooks(fsOpen, fsClose, fsSize, fsRead, fsSeek));
  const std::vector<intptr_t> registered = {
      reinterpret_cast<intptr_t>(table.open), reinterpret_cast<intptr_t>(table.close),
      reinterpret_cast<intptr_t>(table.size), reinterpret_cast<intptr_t>(table.read),
      reinterpret_cast<intptr_t>(table.seek)};
  for (intptr_t adapter : registered) EXPECT_NE(adapter, 0);
  ASSERT_EQ(engine.callsOf("wkeSetFileSystem").size(), 1u);
  EXPECT_EQ(engine.callsOf("wkeSetFileSystem")[0].words, registered);

  // A second registration makes nothing and tells the engine nothing.
  const FsHookTable before = table;
  EXPECT_TRUE(registerFileSystemHooks(fsOpen, fsClose, fsSize, fsRead, fsSeek));
  EXPECT_EQ(engine.callsOf("wkeSetFileSystem").size(), 1u);
  EXPECT_EQ(table.open, before.open);
  EXPECT_EQ(table.seek, before.seek);

  // The engine's way in: its convention, through the adapters.
  using Engine1 = intptr_t(ENGINE_API*)(intptr_t);
  using Engine3 = intptr_t(ENGINE_API*)(intptr_t, intptr_t, intptr_t);
  const char* path = "file:\\\\index.html";
  // Engine1 and Engine3 are the one- and three-word ENGINE_API signatures. Calls through the
  // adapters must give the same results as the direct hooks, including the shared position that
  // the later fsSeek-based check reads.
  intptr_t handle = reinterpret_cast<Engine1>(table.open)(reinterpret_cast<intptr_t>(path));
  ASSERT_EQ(handle, kPageHandle);
  EXPECT_EQ(reinterpret_cast<Engine1>(table.size)(handle), static_cast<intptr_t>(kPage.size()));
  EXPECT_EQ(reinterpret_cast<Engine3>(table.seek)(handle, 8, 0), 8);
  char buffer[4];
  EXPECT_EQ(reinterpret_cast<Engine3>(table.read)(handle, reinterpret_cast<intptr_t>(buffer), 4), 4);
  EXPECT_EQ(std::memcmp(buffer, kPage.data() + 8, 4), 0);
  reinterpret_cast<Engine1>(table.close)(handle);
  EXPECT_EQ(position(handle), 0);
  // Detaches the local table before it goes out of scope.
  connectFileSystemHooks(store, nullptr);
}

}  // namespace
