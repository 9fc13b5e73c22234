// A make that reports its progress and can be stopped: what the observer
// hears, what a cancel at each stage leaves behind, and long paths.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bdecode.h"
#include "test_folder.h"
#include "torrent/folder_walk.h"
#include "torrent/make_torrent.h"
#include "torrent/sha1.h"

namespace {

// One onProgress call as recorded: the bytes hashed so far, the total to hash, and the full path
// of the file being read.
struct Report {
  int64_t hashed;
  int64_t total;
  std::wstring file;
};

std::wstring currentDirectory() {
  // Asked with a zero size, GetCurrentDirectoryW returns the length it needs, counting the
  // terminating null. The second call fills the buffer.
  std::vector<wchar_t> buffer(GetCurrentDirectoryW(0, nullptr) + 1);
  GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  return buffer.data();
}

// Cuts `stream` into pieces of `pieceLength` bytes, the last possibly shorter, and joins their
// 20-byte SHA-1 digests in order. Example: 90000 bytes in 32768-byte pieces give pieces of 32768,
// 32768 and 24464 bytes, and 60 bytes of digests. It always uses the portable block function,
// whatever the processor has.
ByteArray pieceDigests(const ByteArray& stream, size_t pieceLength) {
  ByteArray digests;
  for (size_t at = 0; at < stream.size(); at += pieceLength) {
    uint8_t digest[20];
    CSHA1::digestOf(stream.data() + at, std::min(pieceLength, stream.size() - at), digest, sha1BlocksPortable);
    digests.insert(digests.end(), digest, digest + 20);
  }
  return digests;
}

// Three files of a few buffers each, 32 KiB pieces.
void writeSource(const TestFolder& folder) {
  folder.writeFile(L"src\\one.bin", patternBytes(3 << 20, 1));
  // 17 bytes past 2 MiB, so this file does not end on a 32 KiB piece boundary.
  folder.writeFile(L"src\\sub\\two.bin", patternBytes((2 << 20) + 17, 2));
  folder.writeFile(L"src\\three.bin", patternBytes(5000, 3));
  folder.makeFolder(L"save");
}

// 3145728 + 2097152 + 17 + 5000 = 5247897 bytes. This is what every report's total and the last
// report's hashed count must equal.
constexpr int64_t kSourceBytes = (3 << 20) + (2 << 20) + 17 + 5000;

// Each report the make sends is checked three ways: its total must equal kSourceBytes, its hashed
// count must never fall, and its file names must run in walk order. Runs of the same name collapse
// into one entry in `files`, so one.bin, one.bin, two.bin becomes {one.bin, two.bin}.
TEST(MakeProgress, RisesToTheTotalAndNamesEachFileInTurn) {
  TestFolder folder;
  writeSource(folder);
  std::vector<Report> reports;
  MakeObserver observer;
  observer.onProgress = [&](int64_t hashed, int64_t total, const std::wstring& file) {
    reports.push_back({hashed, total, file});
  };
  MadeTorrent made;
  // Kind 1 makes from a folder and kind 2 from a single file, as the cancel table's names show.
  // Zero means success.
  ASSERT_EQ(makeTorrent(1, folder.ansiPath() + "\\src", "http://t/a", folder.ansiPath() + "\\save", 1, "", &observer,
                        &made),
            0);

  ASSERT_FALSE(reports.empty());
  std::vector<std::wstring> files;
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].total, kSourceBytes);
    if (i > 0) {
      EXPECT_GE(reports[i].hashed, reports[i - 1].hashed) << "progress went back at report " << i;
    }
    // A file that came back after another file would show up twice here, and the comparison below
    // would then fail.
    if (files.empty() || files.back() != reports[i].file) files.push_back(reports[i].file);
  }
  EXPECT_EQ(reports.back().hashed, kSourceBytes) << "the last report is not the whole source";
  // In walk order, each file once (the listing is sorted by name).
  const std::vector<std::wstring> expected = {folder / L"src\\one.bin", folder / L"src\\sub\\two.bin",
                                              folder / L"src\\three.bin"};
  // "sub" sorts between "one.bin" and "three.bin", so two.bin, inside the sub-folder, is read
  // second.
  EXPECT_EQ(files, expected);
  // Several reports while the first file is read, not one per file.
  EXPECT_GT(std::count_if(reports.begin(), reports.end(), [&](const Report& r) { return r.file == expected[0]; }), 2);

  // The .torrent takes the source's last name plus ".torrent" and goes in the save folder.
  // `made.files` holds paths relative to the source.
  EXPECT_EQ(made.path, folder / L"save\\src.torrent");
  EXPECT_EQ(made.source, folder / L"src");
  EXPECT_EQ(made.bytes, folder.readFile(L"save\\src.torrent"));
  EXPECT_EQ(made.name, "src");
  EXPECT_EQ(made.files, (std::vector<std::wstring>{L"one.bin", L"sub\\two.bin", L"three.bin"}));
}

// Where the cancel comes from, and when.
struct CancelCase {
  const char* name;
  int kind;
  // Whether the cancel is set from the observer once `hashed` reaches this
  // many bytes (-1: before the make starts).
  int64_t cancelAt;
};

// The "once every byte is hashed" rows cancel after the last byte is hashed, when only writing is
// left, and the make must still report a cancel. For kind 2 the source is one.bin, whose whole
// size is 3 << 20.
const CancelCase kCancelCases[] = {
    {"folder before it starts", 1, -1},
    {"folder at its first report", 1, 0},
    {"folder in the middle", 1, 2 << 20},
    {"folder once every byte is hashed", 1, kSourceBytes},
    {"file before it starts", 2, -1},
    {"file in the middle", 2, 1 << 20},
    {"file once every byte is hashed", 2, 3 << 20},
};

class Cancel : public testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, ReturnsItsOwnStatusAndLeavesNothing) {
  const CancelCase& c = GetParam();
  TestFolder folder;
  writeSource(folder);
  folder.writeFile(L"save\\src.torrent", ByteArray{'o', 'l', 'd'});  // an earlier make's file stays as it was
  // one.torrent is the name a make of the single file one.bin would write to, just as src.torrent
  // is for the folder.
  folder.writeFile(L"save\\one.torrent", ByteArray{'o', 'l', 'd'});
  MakeObserver observer;
  if (c.cancelAt < 0) observer.cancel = true;
  int reportsAfterCancel = 0;
  observer.onProgress = [&](int64_t hashed, int64_t, const std::wstring&) {
    // Counts the reports that arrive after the cancel is already set. The check at the end allows
    // at most one.
    if (observer.cancelled()) ++reportsAfterCancel;
    // With cancelAt 0 the very first report sets the cancel, since hashed >= 0 always holds.
    if (c.cancelAt >= 0 && hashed >= c.cancelAt) observer.cancel = true;
  };
  AnsiText source = folder.ansiPath() + (c.kind == 1 ? "\\src" : "\\src\\one.bin");
  MadeTorrent made;
  int status = makeTorrent(c.kind, source, "http://t/a", folder.ansiPath() + "\\save", 1, "", &observer, &made);
  EXPECT_EQ(status, kTorrentCancelled);
  // listing() sorts the names and joins them with spaces. Exactly these two names means no new
  // .torrent and no temporary file.
  EXPECT_EQ(folder.listing(L"save"), L"one.torrent src.torrent") << "a file was written or left behind";
  EXPECT_EQ(folder.readFile(L"save\\src.torrent"), (ByteArray{'o', 'l', 'd'}));
  EXPECT_EQ(folder.readFile(L"save\\one.torrent"), (ByteArray{'o', 'l', 'd'}));
  EXPECT_TRUE(made.path.empty());
  // The reader stops at the next buffer: no more than one more report.
  EXPECT_LE(reportsAfterCancel, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Cancel, testing::ValuesIn(kCancelCases),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                           std::string name;
                           // Test names must be letters, digits and underscores, so every other
                           // character becomes '_'. Example: "folder in the middle" becomes
                           // "folder_in_the_middle". The cast to unsigned char keeps isalnum
                           // defined for bytes above 127.
                           for (char ch : std::string(info.param.name))
                             name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// As the torrent window does it: the make on a thread of its own, the
// cancel from another.
TEST(Cancel, FromAnotherThreadStopsAMakeOnItsThread) {
  TestFolder folder;
  // Large enough that the make cannot end before the cancel arrives: the
  // hashing waits for the first report to be answered.
  folder.writeFile(L"big.bin", patternBytes(24 << 20, 9));
  MakeObserver observer;
  std::atomic<bool> started{false};
  // A manual-reset event, created unsignalled. Once the main thread sets it, the first report
  // returns.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  observer.onProgress = [&](int64_t, int64_t, const std::wstring&) {
    // exchange() returns the old value, so only the first report blocks, for at most 10 s. The
    // other reports run on without waiting.
    if (!started.exchange(true)) WaitForSingleObject(release, 10000);
  };
  int status = 1;
  std::thread maker([&] {
    // A null `made` is passed, and the save folder is the test folder itself. A written .torrent
    // would therefore show up in the listing checked below.
    status = makeTorrent(2, folder.ansiPath() + "\\big.bin", "http://t/a", folder.ansiPath(), 1, "", &observer,
                         nullptr);
  });
  while (!started) Sleep(1);
  // The cancel is set before the event is released. This way, when the first report returns on the
  // maker thread, the make already sees it.
  observer.cancel = true;
  SetEvent(release);
  // `status` is written on the maker thread, so it is read only after join.
  maker.join();
  CloseHandle(release);
  EXPECT_EQ(status, kTorrentCancelled);
  EXPECT_EQ(folder.listing(), L"big.bin");
}

// ------------------------------------------------------------ long paths

// Made with "\\?\" paths of the test's own: the folders lie deeper than
// MAX_PATH allows ordinary paths to reach.
std::wstring deepFolder(const TestFolder& folder, int minimumLength) {
  // The folder is grown one level at a time until the path reaches `minimumLength`. Each level's
  // name is about 30 characters, such as "第0层-" followed by the 26 letters. The path is returned
  // without the "\\?\" prefix, which only the creating calls use.
  std::wstring path = folder.path() + L"\\deep";
  std::wstring relative = L"deep";
  CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
  for (int level = 0; static_cast<int>(path.size()) < minimumLength; ++level) {
    std::wstring name = L"第" + std::to_wstring(level) + L"层-abcdefghijklmnopqrstuvwxyz";
    path += L"\\" + name;
    CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
  }
  return path;
}

void writeLong(const std::wstring& path, const ByteArray& bytes) {
  // The "\\?\" form lets CreateFileW take a path longer than MAX_PATH. ASSERT_NE in a void
  // function returns early when the fixture cannot be made.
  HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot make the fixture";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

TEST(LongPaths, AFolderDeeperThanMaxPathIsWalkedAndHashed) {
  TestFolder folder;
  std::wstring deepest = deepFolder(folder, 320);
  // 320 characters is more than MAX_PATH, which is 260.
  ASSERT_GT(deepest.size(), static_cast<size_t>(MAX_PATH));
  const ByteArray shallow = patternBytes(40000, 1);
  const ByteArray deep = patternBytes(50000, 2);
  // a.bin sits directly in "deep" and sorts before the "第0层…" folder, so the walk hashes it first.
  // The expected stream below is therefore `shallow` followed by `deep`.
  writeLong(folder.path() + L"\\deep\\a.bin", shallow);
  writeLong(deepest + L"\\z.bin", deep);
  folder.makeFolder(L"save");

  const std::wstring before = currentDirectory();
  // The current directory is read before and after the make, and it must be the same.
  ASSERT_EQ(makeTorrent(1, folder.ansiPath() + "\\deep", "http://t/a", folder.ansiPath() + "\\save", 1, ""), 0);
  EXPECT_EQ(currentDirectory(), before) << "the make changed the current directory";

  BValue torrent = bdecode(folder.readFile(L"save\\deep.torrent"));
  const BValue& files = torrent["info"]["files"];
  ASSERT_EQ(files.items.size(), 2u);
  EXPECT_EQ(files.items[0]["path"].items.back().text, "a.bin");
  EXPECT_EQ(files.items[1]["path"].items.back().text, "z.bin");
  // z.bin lies many levels down, so its "path" list has more than five names.
  EXPECT_GT(files.items[1]["path"].items.size(), 5u);
  ByteArray stream = shallow;
  stream.insert(stream.end(), deep.begin(), deep.end());
  // 40000 + 50000 = 90000 bytes in 32 KiB pieces, giving three digests of 60 bytes in all.
  ByteArray expected = pieceDigests(stream, 32768);
  EXPECT_EQ(torrent["info"]["pieces"].text, std::string(expected.begin(), expected.end()));

  // A single file down there is measured and hashed too.
  folder.makeFolder(L"save2");
  // The source is the plain long path, with no "\\?\" prefix, so the make must reach it by its own
  // means.
  ASSERT_EQ(makeTorrent(2, toAnsi((deepest + L"\\z.bin").c_str()), "http://t/a", folder.ansiPath() + "\\save2", 1, ""),
            0);
  EXPECT_EQ(bdecode(folder.readFile(L"save2\\z.torrent"))["info"]["length"].number, 50000);
}

TEST(LongPaths, TheLongFormIsUsedOnlyWhereItIsNeeded) {
  // Each case gives a path and what longPathForm() must return. A short path is unchanged. A long
  // drive path gets "\\?\". A long UNC path has its leading "\\" replaced by "\\?\UNC\". A path
  // that already has the prefix is unchanged. A relative path is unchanged, however long.
  const std::wstring longTail(300, L'x');
  const struct {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {L"C:\\short\\path", L"C:\\short\\path"},
      {L"C:\\" + longTail, L"\\\\?\\C:\\" + longTail},
      {L"\\\\server\\share\\" + longTail, L"\\\\?\\UNC\\server\\share\\" + longTail},
      {L"\\\\?\\C:\\" + longTail, L"\\\\?\\C:\\" + longTail},
      {L"relative\\" + longTail, L"relative\\" + longTail},
  };
  // The failure message shows the first 12 characters, enough to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(longPathForm(c.path), c.expected) << std::string(c.path.begin(), c.path.begin() + 12);
}

}  // namespace
