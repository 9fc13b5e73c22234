/*
 * Tests makeTorrent end to end on files created in a TestFolder, where kind 1 takes a folder and
 * kind 2 a single file. Each test bdecodes the written torrent and checks its keys, its names in
 * code page 936 and UTF-8, its tracker tiers, and piece digests recomputed here with the portable
 * SHA-1 routine. A parameter table maps bad arguments and file-system failures to status codes and
 * checks that nothing lands in the save folder on failure. Later tests cover naming rules,
 * relative paths, names outside the code page, replacing an existing torrent and a write that runs
 * out of room.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bdecode.h"
#include "test_folder.h"
#include "torrent/make_torrent.h"
#include "torrent/sha1.h"
#include "torrent/torrent_output.h"

namespace {

// Code page 936 bytes written out, so the expectations do not lean on the
// conversions under test.
const AnsiText kGbkDataset = "\xca\xfd\xbe\xdd\xbc\xaf";  // 数据集
const AnsiText kGbkChinese = "\xd6\xd0\xce\xc4";          // 中文

// Reinterprets the char8_t literal's bytes as plain chars so UTF-8 expectations compare directly
// with AnsiText fields.
AnsiText utf8(const char8_t* text) { return AnsiText(reinterpret_cast<const char*>(text)); }

// Turns code page 936 path components from a torrent back into a wide string so the test can find
// the matching file on disk.
std::wstring wide(const AnsiText& gbk) { return std::wstring(wideChars(toWide(gbk))); }

BValue readTorrent(const TestFolder& folder, const std::wstring& relative) {
  return bdecode(folder.readFile(relative));
}

// Expected "pieces" value: the stream is cut every pieceLength bytes and the 20-byte digests are
// joined. For example, 100001 bytes at 65536 gives pieces of 65536 and 34465 bytes, so 40 digest
// bytes.
ByteArray pieceDigests(const ByteArray& stream, size_t pieceLength) {
  ByteArray digests;
  for (size_t at = 0; at < stream.size(); at += pieceLength) {
    uint8_t digest[20];
    // std::min shortens the last piece so the digest never reads past the end of the stream.
    CSHA1::digestOf(stream.data() + at, std::min(pieceLength, stream.size() - at), digest, sha1BlocksPortable);
    digests.insert(digests.end(), digest, digest + 20);
  }
  return digests;
}

// The bencoded "pieces" value decodes as text, so the raw digests are compared as a byte string.
std::string asText(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

// ---------------------------------------------------------------- statuses

struct StatusCase {
  const char* name;
  // 1 is a folder and 2 a single file; the table expects -1 for any other kind, including -1 for
  // an unselected combo box.
  int kind;
  std::wstring source;  // relative to the test folder; "" passes an empty path
  AnsiText trackers;
  std::wstring save;  // relative; "" passes an empty path
  // Only indexes 1 through 7 are accepted; the rows for 0 and 8 expect -1.
  int pieceSizeIndex;
  // 0 means success. -1 covers bad arguments and unusable sources, -2 a folder with no files, -3 a
  // missing save folder, and -4 a file or sub-folder that cannot be read while hashing.
  int expected;
};

const StatusCase kStatusCases[] = {
    {"folder made", 1, L"src", "http://t/a", L"save", 1, 0},
    {"file made", 2, L"src\\a.txt", "http://t/a", L"save", 7, 0},
    {"kind 3", 3, L"src", "http://t/a", L"save", 1, -1},
    {"kind 0", 0, L"src", "http://t/a", L"save", 1, -1},
    {"kind of a combo box without selection", -1, L"src", "http://t/a", L"save", 1, -1},
    {"empty tracker list", 1, L"src", "", L"save", 1, -1},
    {"empty save folder", 1, L"src", "http://t/a", L"", 1, -1},
    {"piece size index 0", 1, L"src", "http://t/a", L"save", 0, -1},
    {"piece size index 8", 1, L"src", "http://t/a", L"save", 8, -1},
    {"missing folder", 1, L"missing", "http://t/a", L"save", 1, -1},
    {"folder whose base name is empty", 1, L".dotted", "http://t/a", L"save", 1, -1},
    {"empty file path", 2, L"", "http://t/a", L"save", 1, -1},
    {"missing file", 2, L"src\\missing.txt", "http://t/a", L"save", 1, -1},
    {"empty file", 2, L"empty.bin", "http://t/a", L"save", 1, -1},
    {"folder given as a file", 2, L"src", "http://t/a", L"save", 1, -1},
    {"folder holding only empty folders", 1, L"hollow", "http://t/a", L"save", 1, -2},
    {"missing save folder", 1, L"src", "http://t/a", L"missing", 1, -3},
    {"file that cannot be opened for hashing", 1, L"locked-file", "http://t/a", L"save", 1, -4},
    {"sub-folder that cannot be entered", 1, L"locked-folder", "http://t/a", L"save", 1, -4},
};

class Status : public testing::TestWithParam<StatusCase> {};

TEST_P(Status, IsReturnedAndNothingIsWrittenOnFailure) {
  const StatusCase& c = GetParam();
  // One fixture holds every source the rows refer to, so each row only picks paths. ".dotted" has
  // an empty base name because names are cut at their first dot.
  TestFolder folder;
  folder.writeFile(L"src\\a.txt", patternBytes(1000, 1));
  folder.writeFile(L"src\\sub\\b.txt", patternBytes(70000, 2));
  folder.writeFile(L".dotted\\f.txt", patternBytes(10, 3));
  folder.writeFile(L"empty.bin", {});
  folder.makeFolder(L"hollow\\x\\y");
  folder.makeFolder(L"hollow\\z");
  folder.writeFile(L"locked-file\\a.txt", patternBytes(10, 4));
  folder.writeFile(L"locked-file\\b.txt", patternBytes(10, 5));
  folder.writeFile(L"locked-folder\\a.txt", patternBytes(10, 6));
  folder.writeFile(L"locked-folder\\b\\inside.txt", patternBytes(10, 7));
  folder.writeFile(L"locked-folder\\c.txt", patternBytes(10, 8));
  folder.makeFolder(L"save");
  // Another program holding these without sharing keeps the maker out.
  HANDLE lockedFile = CreateFileW((folder / L"locked-file\\b.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  // FILE_FLAG_BACKUP_SEMANTICS is required for CreateFileW to open a directory handle at all.
  HANDLE lockedFolder = CreateFileW((folder / L"locked-folder\\b").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(lockedFile, INVALID_HANDLE_VALUE);
  ASSERT_NE(lockedFolder, INVALID_HANDLE_VALUE);

  // An empty relative path is passed as an empty AnsiText, not as the test folder itself, so the
  // "empty path" rows reach makeTorrent empty.
  auto path = [&](const std::wstring& relative) {
    return relative.empty() ? AnsiText() : toAnsi((folder / relative).c_str());
  };
  int status = makeTorrent(c.kind, path(c.source), c.trackers, path(c.save), c.pieceSizeIndex, "");
  // The locks are released as soon as makeTorrent returns, so they affect only that call.
  CloseHandle(lockedFile);
  CloseHandle(lockedFolder);

  EXPECT_EQ(status, c.expected);
  std::wstring written = folder.listing(L"save");
  if (c.expected == 0) {
    // The output is named after the source cut at its first dot: folder "src" gives src.torrent
    // and file "a.txt" gives a.torrent.
    EXPECT_EQ(written, c.kind == 1 ? L"src.torrent" : L"a.torrent");
  } else {
    EXPECT_EQ(written, L"") << "nothing is written on failure";
  }
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'; for example, "kind 3" becomes "kind_3".
INSTANTIATE_TEST_SUITE_P(Table, Status, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase>& info) {
                           std::string name;
                           for (char ch : std::string(info.param.name))
                             name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(MakeTorrent, MessagesForEveryStatus) {
  // Messages are expected in the ANSI code page, via utf8ToAnsi. Statuses 1 and -6 stand for codes
  // outside the known set and map to empty text.
  const std::pair<int, const char8_t*> messages[] = {
      {0, u8"制作种子成功！"},
      {-1, u8"制作种子时，参数错误，请检查以上参数是否正确！"},
      {-2, u8"制作种子时，编码出错！"},
      {-3, u8"制作种子时，写文件失败！"},
      {-4, u8"制作种子时，计算SHA1值失败！"},
      {-5, u8"已取消制作种子。"},
      {1, u8""},
      {-6, u8""},
  };
  for (const auto& [status, text] : messages) {
    EXPECT_EQ(makeTorrentMessage(status), utf8ToAnsi(reinterpret_cast<const char*>(text))) << "status " << status;
  }
}

// ---------------------------------------------------------------- layout

TEST(MakeTorrent, FolderWithChineseNamesSubFoldersEmptyAndHiddenFiles) {
  TestFolder folder;
  const std::wstring source = L"\u6570\u636e\u96c6";                                        // 数据集
  folder.writeFile(source + L"\\\u8bf4\u660e.txt", patternBytes(40000, 1));                 // 说明.txt
  folder.writeFile(source + L"\\\u4e2d\u6587\\\u56fe\u7247.jpg", patternBytes(100000, 2));  // 中文\图片.jpg
  folder.writeFile(source + L"\\\u4e2d\u6587\\empty.txt", {});
  folder.writeFile(source + L"\\.hidden", patternBytes(3, 3));
  folder.writeFile(source + L"\\plain\\deep\\z.bin", patternBytes(32768, 4));
  // The hidden attribute is set after writing so the test can check that hidden files are still
  // included.
  SetFileAttributesW((folder / (source + L"\\.hidden")).c_str(), FILE_ATTRIBUTE_HIDDEN);
  folder.makeFolder(L"save");

  // before and after bracket the call, so "creation date" must lie between them.
  time_t before = time(nullptr);
  // The source path ends in "\": the name and paths are the same as without it.
  AnsiText sourcePath = folder.ansiPath() + "\\" + kGbkDataset + "\\";
  // Trackers are separated by ';', index 1 selects 32768-byte pieces, and the CRLF inside the
  // comment must come through unchanged.
  ASSERT_EQ(makeTorrent(1, sourcePath, "http://a/announce;http://b/announce", folder.ansiPath() + "\\save", 1,
                        "line one\r\nline two"),
            0);
  time_t after = time(nullptr);

  EXPECT_EQ(folder.listing(L"save"), source + L".torrent");
  BValue torrent = readTorrent(folder, L"save\\" + source + L".torrent");
  ASSERT_EQ(torrent.kind, BValue::kDict);
  std::vector<std::string> keys;
  for (const auto& [key, value] : torrent.entries) keys.push_back(key);
  // Expected keys are listed in byte-wise sorted order.
  EXPECT_EQ(keys, (std::vector<std::string>{"announce", "announce-list", "comment", "created by", "creation date",
                                            "encoding", "info"}));
  EXPECT_EQ(torrent["announce"].text, "http://a/announce");
  EXPECT_EQ(torrent["comment"].text, "line one\r\nline two");
  EXPECT_EQ(torrent["created by"].text, "oxel");
  EXPECT_EQ(torrent["encoding"].text, "GBK");
  EXPECT_GE(torrent["creation date"].number, before);
  EXPECT_LE(torrent["creation date"].number, after);

  const BValue& info = torrent["info"];
  keys.clear();
  for (const auto& [key, value] : info.entries) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"files", "name", "name.utf-8", "piece length", "pieces"}));
  EXPECT_EQ(info["name"].text, kGbkDataset);
  EXPECT_EQ(info["name.utf-8"].text, utf8(u8"数据集"));
  EXPECT_EQ(info["piece length"].number, 32768);

  struct Expected {
    std::vector<AnsiText> gbkPath;
    std::vector<AnsiText> utf8Path;  // empty: no "path.utf-8" expected
    int64_t length;
  };
  // Wine lists a folder sorted like NTFS: ".hidden", "plain", then the Chinese names by code point.
  const std::vector<Expected> expected = {
      {{".hidden"}, {}, 3},
      {{"plain", "deep", "z.bin"}, {}, 32768},
      {{kGbkChinese, "empty.txt"}, {utf8(u8"中文"), "empty.txt"}, 0},
      {{kGbkChinese, "\xcd\xbc\xc6\xac.jpg"}, {utf8(u8"中文"), utf8(u8"图片.jpg")}, 100000},
      {{"\xcb\xb5\xc3\xf7.txt"}, {utf8(u8"说明.txt")}, 40000},
  };
  // Entries follow the walk's order, which the expected table mirrors.
  const BValue& files = info["files"];
  ASSERT_EQ(files.items.size(), expected.size());
  ByteArray stream;
  for (size_t i = 0; i < expected.size(); ++i) {
    const BValue& file = files.items[i];
    EXPECT_EQ(file["length"].number, expected[i].length) << i;
    std::vector<AnsiText> path, utf8Path;
    // The file's path on disk is rebuilt from its code page 936 components, then its bytes are
    // appended in torrent order. Expected pieces therefore follow the order the torrent itself
    // lists, and the empty file adds nothing.
    std::wstring onDisk = folder / source;
    for (const auto& part : file["path"].items) {
      path.push_back(part.text);
      onDisk += L"\\" + wide(part.text);
    }
    for (const auto& part : file["path.utf-8"].items) utf8Path.push_back(part.text);
    EXPECT_EQ(path, expected[i].gbkPath) << i;
    EXPECT_EQ(utf8Path, expected[i].utf8Path) << i;
    // In this fixture only paths containing Chinese components carry "path.utf-8"; ASCII-only
    // paths leave the key out.
    EXPECT_EQ(file.has("path.utf-8"), !expected[i].utf8Path.empty()) << i;
    ByteArray bytes = folder.readFile(onDisk.substr(folder.path().size() + 1));
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  // The stream is 3 + 32768 + 0 + 100000 + 40000 = 172771 bytes. At 32768 that is 5 full pieces
  // plus 8931 bytes, so 6 digests.
  EXPECT_EQ(info["pieces"].text, asText(pieceDigests(stream, 32768)));
}

TEST(MakeTorrent, SingleFileLayout) {
  TestFolder folder;
  folder.writeFile(L"film.part1.mkv", patternBytes(100001, 9));
  // Index 2 gives 65536-byte pieces. The torrent file is cut to "film", while info.name keeps the
  // full file name.
  ASSERT_EQ(makeTorrent(2, folder.ansiPath() + "\\film.part1.mkv", "http://t/a", folder.ansiPath(), 2, " "), 0);
  BValue torrent = readTorrent(folder, L"film.torrent");
  EXPECT_EQ(torrent["comment"].text, " ");
  // With a single tracker and no ';', no "announce-list" is written.
  EXPECT_FALSE(torrent.has("announce-list"));
  const BValue& info = torrent["info"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : info.entries) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"length", "name", "piece length", "pieces"}));
  EXPECT_EQ(info["length"].number, 100001);
  EXPECT_EQ(info["name"].text, "film.part1.mkv");
  EXPECT_EQ(info["piece length"].number, 65536);
  EXPECT_EQ(info["pieces"].text, asText(pieceDigests(patternBytes(100001, 9), 65536)));
}

// The text is split on ';' and the first part becomes "announce". "announce-list" appears only
// when a ';' is present, with one URL per tier, empty parts dropped, and spaces and CRLF kept.
struct TrackerCase {
  AnsiText text;
  AnsiText announce;
  bool hasList;
  std::vector<AnsiText> tiers;
};

TEST(MakeTorrent, TrackerListsAndComments) {
  const TrackerCase cases[] = {
      {"A;B", "A", true, {"A", "B"}}, {"A", "A", false, {}}, {"A;", "A", true, {"A"}},
      {";B", "", true, {"B"}},        {";", "", true, {}},   {" A ;\r\nB", " A ", true, {" A ", "\r\nB"}},
  };
  TestFolder folder;
  folder.writeFile(L"f.bin", patternBytes(10, 1));
  for (const auto& c : cases) {
    // Every case writes the same f.torrent, replacing the previous one.
    ASSERT_EQ(makeTorrent(2, folder.ansiPath() + "\\f.bin", c.text, folder.ansiPath(), 1, ""), 0);
    BValue torrent = readTorrent(folder, L"f.torrent");
    EXPECT_EQ(torrent["announce"].text, c.announce) << c.text;
    EXPECT_EQ(torrent.has("announce-list"), c.hasList) << c.text;
    std::vector<AnsiText> tiers;
    for (const auto& tier : torrent["announce-list"].items) {
      ASSERT_EQ(tier.items.size(), 1u);
      tiers.push_back(tier.items[0].text);
    }
    EXPECT_EQ(tiers, c.tiers) << c.text;
    EXPECT_FALSE(torrent.has("comment")) << "an empty comment leaves the key out";
  }
}

struct NameCase {
  const char* label;
  int kind;
  std::wstring source;     // made under the test folder
  std::wstring sourceArg;  // as passed, relative to the test folder
  std::wstring saveArg;    // as passed, relative to the test folder
  AnsiText name;
  std::wstring output;  // where the torrent must appear, relative
};

TEST(MakeTorrent, NamesAndOutputPaths) {
  // A file keeps its full name in info.name and only the torrent file name is cut at the first
  // dot. A folder's info.name is cut as well, so "Season.1" becomes "Season". A trailing backslash
  // on either path changes nothing.
  const NameCase cases[] = {
      {"no extension", 2, L"README", L"README", L"out", "README", L"out\\README.torrent"},
      {"cut at the first dot", 2, L"archive.tar.gz", L"archive.tar.gz", L"out\\", "archive.tar.gz",
       L"out\\archive.torrent"},
      {"folder with a dot", 1, L"Season.1\\e1.mkv", L"Season.1", L"out", "Season", L"out\\Season.torrent"},
      {"folder with a final backslash", 1, L"Season.1\\e1.mkv", L"Season.1\\", L"out\\", "Season",
       L"out\\Season.torrent"},
      // 運 and 錦 end in the byte 0x5C, the same as "\": they are not separators.
      {"double-byte name ending in 0x5C", 1, L"\u904b\\e1.mkv", L"\u904b", L"out", "\xdf\x5c", L"out\\\u904b.torrent"},
      {"save folder ending in 0x5C", 2, L"README", L"README", L"\u9326", "README", L"\u9326\\README.torrent"},
  };
  for (const auto& c : cases) {
    // A fresh folder per case keeps earlier outputs from satisfying a later exists check.
    TestFolder folder;
    folder.writeFile(c.source, patternBytes(100, 1));
    folder.makeFolder(L"out");
    folder.makeFolder(L"\u9326");
    int status = makeTorrent(c.kind, toAnsi((folder / c.sourceArg).c_str()), "http://t/a",
                             toAnsi((folder / c.saveArg).c_str()), 1, "");
    ASSERT_EQ(status, 0) << c.label;
    ASSERT_TRUE(folder.exists(c.output)) << c.label;
    EXPECT_EQ(readTorrent(folder, c.output)["info"]["name"].text, c.name) << c.label;
  }
}

TEST(MakeTorrent, RelativePathsMeanTheCallersCurrentFolder) {
  TestFolder folder;
  folder.writeFile(L"src\\a.txt", patternBytes(100, 1));
  folder.writeFile(L"src\\sub\\b.txt", patternBytes(100, 2));
  folder.makeFolder(L"out");
  // SetCurrentDirectoryW sets the process's current directory, which the relative "src" and "out"
  // below resolve against.
  ASSERT_TRUE(SetCurrentDirectoryW(folder.path().c_str()));
  ASSERT_EQ(makeTorrent(1, "src", "http://t/a", "out", 1, ""), 0);
  EXPECT_EQ(folder.listing(L"out"), L"src.torrent");
  EXPECT_EQ(readTorrent(folder, L"out\\src.torrent")["info"]["files"].items.size(), 2u);
}

TEST(MakeTorrent, NameOutsideCodePage936IsReadFromDiskAndCarriedInUtf8) {
  TestFolder folder;
  folder.writeFile(L"src\\smile\U0001F600.txt", patternBytes(500, 1));
  // The code page cannot represent these names, so "path" holds '?' substitutes while "path.utf-8"
  // keeps the exact name. The bytes are still found on disk and hashed.
  folder.writeFile(L"src\\\u00f1and\u00fa.txt", patternBytes(700, 2));  // ñandú: ñ is not in code page 936
  ASSERT_EQ(makeTorrent(1, folder.ansiPath() + "\\src", "http://t/a", folder.ansiPath(), 1, ""), 0);
  const BValue& files = readTorrent(folder, L"src.torrent")["info"]["files"];
  ASSERT_EQ(files.items.size(), 2u);
  EXPECT_EQ(files.items[0]["path.utf-8"].items[0].text, utf8(u8"smile\U0001F600.txt"));
  EXPECT_EQ(files.items[1]["path.utf-8"].items[0].text, utf8(u8"ñandú.txt"));
  EXPECT_NE(files.items[1]["path"].items[0].text.find('?'), std::string::npos);
  // 500 + 700 = 1200 bytes is one short piece at 32768, so one digest.
  ByteArray stream = patternBytes(500, 1);
  ByteArray second = patternBytes(700, 2);
  stream.insert(stream.end(), second.begin(), second.end());
  EXPECT_EQ(readTorrent(folder, L"src.torrent")["info"]["pieces"].text, asText(pieceDigests(stream, 32768)));
}

// ---------------------------------------------------------------- writing

TEST(MakeTorrent, AnExistingTorrentIsReplaced) {
  TestFolder folder;
  folder.writeFile(L"f.bin", patternBytes(10, 1));
  // A 5000-byte stale file must be fully replaced, not partly overwritten.
  folder.writeFile(L"f.torrent", ByteArray(5000, 'x'));
  ASSERT_EQ(makeTorrent(2, folder.ansiPath() + "\\f.bin", "http://t/a", folder.ansiPath(), 1, ""), 0);
  EXPECT_EQ(readTorrent(folder, L"f.torrent")["info"]["length"].number, 10);
  // The listing shows no leftover helper file next to the new torrent.
  EXPECT_EQ(folder.listing(), L"f.bin f.torrent");
}

TEST(MakeTorrent, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  TestFolder folder;
  folder.writeFile(L"f.bin", patternBytes(10, 1));
  folder.writeFile(L"f.torrent", ByteArray{'o', 'l', 'd'});
  setWriteLimitForTesting(20);  // the disk fills up after 20 bytes
  int status = makeTorrent(2, folder.ansiPath() + "\\f.bin", "http://t/a", folder.ansiPath(), 1, "");
  // -1 lifts the limit before any check runs.
  setWriteLimitForTesting(-1);
  EXPECT_EQ(status, -3);
  // The earlier torrent's three bytes survive untouched, and the listing shows no partial or
  // temporary file.
  EXPECT_EQ(folder.readFile(L"f.torrent"), (ByteArray{'o', 'l', 'd'}));
  EXPECT_EQ(folder.listing(), L"f.bin f.torrent");
}

}  // namespace
