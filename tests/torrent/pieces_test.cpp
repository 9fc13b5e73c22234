/*
 * Tests the hashing pipeline. listFolder walks a folder into FileEntry records, and hashSingleFile
 * or hashFiles read the bytes into a CGetSHA1, which cuts the stream into pieces and digests them
 * with one to three workers. Results must equal digests computed here over the whole stream held
 * in memory. Other tests pin CGetSHA1's contract: append or room then commit, then finish, with
 * the stream exactly its declared total. They also cover files changed or locked since the
 * listing, and the walk's complete, folderNotEntered and incomplete results.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "test_folder.h"
#include "torrent/folder_walk.h"
#include "torrent/piece_hasher.h"
#include "torrent/sha1.h"
#include "torrent/source_reader.h"

namespace {

struct FixtureFile {
  std::wstring path;  // relative, "\" between components
  size_t size;
};

struct PieceCase {
  const char* name;
  bool singleFile;
  std::vector<FixtureFile> files;
  int32_t pieceLength;
  // The walk's order (the file system's listing order, depth first).
  std::vector<std::wstring> order;
  // Number of 20-byte digests expected. For example, 10+20+5+100 = 135 bytes at 64 gives 64, 64,
  // 7, so 3; (20<<20)+5 at 32768 gives 640 full pieces plus 5 bytes, so 641; the many-files row
  // totals 1049116 bytes, 16 full pieces plus 540, so 17.
  int64_t digests;
};

// Small pieces keep the fixtures tiny; the rules do not depend on the length.
const PieceCase kPieceCases[] = {
    {"single file of exactly two pieces", true, {{L"f.bin", 128}}, 64, {L"f.bin"}, 2},
    {"one byte more makes a third piece", true, {{L"f.bin", 129}}, 64, {L"f.bin"}, 3},
    {"half a piece then a whole piece", false, {{L"a", 32}, {L"b", 64}}, 64, {L"a", L"b"}, 2},
    {"one piece spans several files",
     false,
     {{L"1", 10}, {L"2", 20}, {L"3", 5}, {L"4", 100}},
     64,
     {L"1", L"2", L"3", L"4"},
     3},
    {"empty files contribute no bytes",
     false,
     {{L"a", 0}, {L"b", 70}, {L"c", 0}, {L"d", 58}, {L"e", 0}},
     64,
     {L"a", L"b", L"c", L"d", L"e"},
     2},
    {"files ending on piece boundaries", false, {{L"a", 64}, {L"b", 128}}, 64, {L"a", L"b"}, 3},
    {"only empty files give no digest", false, {{L"a", 0}, {L"sub\\b", 0}}, 64, {L"a", L"sub\\b"}, 0},
    {"sub-folders are walked where they stand",
     false,
     {{L"b.txt", 40}, {L"a\\x", 30}, {L"C\\y", 50}, {L"a\\d\\z", 20}},
     64,
     {L"a\\d\\z", L"a\\x", L"b.txt", L"C\\y"},
     3},
    // Pieces are read and handed over several to a buffer: many buffers'
    // worth of small pieces ending in a short one, and large pieces that fill
    // a buffer each (digested two buffers at a time).
    {"small pieces pass through every buffer many times", true, {{L"f.bin", (20 << 20) + 5}}, 32768, {L"f.bin"}, 641},
    {"large pieces one to a buffer", true, {{L"f.bin", (6 << 20) + 1}}, 2 << 20, {L"f.bin"}, 4},
    // Many files, one of them spanning several pieces.
    {"many small files and a large one",
     false,
     {{L"f00", 0},
      {L"f01", 37},
      {L"f02", 74},
      {L"f03", 11},
      {L"f04", 48},
      {L"f05", 85},
      {L"f06", 22},
      {L"f07", 59},
      {L"f08", 96},
      {L"f09", 33},
      {L"f10", 0},
      {L"g-large", (1 << 20) + 5},
      {L"h", 70}},
     65536,
     {L"f00", L"f01", L"f02", L"f03", L"f04", L"f05", L"f06", L"f07", L"f08", L"f09", L"f10", L"g-large", L"h"},
     17},
};

ByteArray contentOf(const FixtureFile& file) {
  // Content is seeded from the file's path, so each file differs and writing and expectation
  // produce the same bytes whatever their order.
  return patternBytes(file.size, static_cast<uint32_t>(std::hash<std::wstring>()(file.path)));
}

// The digests worked out directly: the whole stream in memory, cut into pieces.
ByteArray expectedDigests(const PieceCase& testCase) {
  ByteArray stream;
  // Files are joined in walk order, not table order; this matters for the sub-folder row, where
  // the two orders differ.
  for (const auto& name : testCase.order) {
    for (const auto& file : testCase.files) {
      if (file.path == name) {
        ByteArray bytes = contentOf(file);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
      }
    }
  }
  ByteArray digests;
  for (size_t at = 0; at < stream.size(); at += testCase.pieceLength) {
    size_t length = std::min<size_t>(testCase.pieceLength, stream.size() - at);
    uint8_t digest[20];
    CSHA1::digestOf(stream.data() + at, length, digest, sha1BlocksPortable);
    digests.insert(digests.end(), digest, digest + 20);
  }
  return digests;
}

class Pieces : public testing::TestWithParam<PieceCase> {};

TEST_P(Pieces, DigestsMatchTheStreamCutIntoPieces) {
  const PieceCase& testCase = GetParam();
  TestFolder folder;
  for (const auto& file : testCase.files) folder.writeFile(L"src\\" + file.path, contentOf(file));
  ByteArray expected = expectedDigests(testCase);
  // This checks the fixture's own digest count before anything is hashed.
  ASSERT_EQ(expected.size(), static_cast<size_t>(testCase.digests) * 20);

  std::vector<FileEntry> files;
  int64_t total = 0;
  if (!testCase.singleFile) {
    // The given name "src-as-given" becomes the first component of every entry, while
    // wideComponents[0] is the real folder. The relative path is therefore rebuilt from the wide
    // components that follow it.
    ASSERT_EQ(listFolder(folder / L"src", "src-as-given", files), WalkResult::complete);
    std::vector<std::wstring> order;
    for (const auto& entry : files) {
      std::wstring relative;
      for (size_t i = 1; i < entry.wideComponents.size(); ++i)
        relative += (i > 1 ? L"\\" : L"") + entry.wideComponents[i];
      order.push_back(relative);
      total += entry.size;
      EXPECT_EQ(entry.components.front(), "src-as-given");
    }
    ASSERT_EQ(order, testCase.order);
  } else {
    total = static_cast<int64_t>(testCase.files[0].size);
  }

  // A fresh hasher for each worker count must produce identical digests, so splitting work across
  // threads cannot change the result.
  for (int workers : {1, 2, 3}) {
    CGetSHA1 hasher(testCase.pieceLength, total, workers);
    if (testCase.singleFile) {
      ASSERT_EQ(hashSingleFile(hasher, folder / (L"src\\" + testCase.files[0].path), total, nullptr), HashResult::done);
    } else {
      ASSERT_EQ(hashFiles(hasher, files, nullptr), HashResult::done);
    }
    // digestBytes is 20 times the number of pieces finished.
    ByteArray digests(hasher.digests(), hasher.digests() + hasher.digestBytes());
    EXPECT_EQ(digests, expected) << workers << " workers";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Pieces, testing::ValuesIn(kPieceCases),
                         [](const testing::TestParamInfo<PieceCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The stream may arrive in pieces of any size: the digests are those of the
// whole stream cut into pieces, whoever cut it.
TEST(Pieces, AStreamAppendedInAnyChunksGivesTheSameDigests) {
  // 1000 bytes at 64 gives 15 full pieces and one of 40 bytes, so 16 digests.
  const int32_t pieceLength = 64;
  const ByteArray stream = patternBytes(1000, 7);
  ByteArray expected;
  for (size_t at = 0; at < stream.size(); at += pieceLength) {
    uint8_t digest[20];
    CSHA1::digestOf(stream.data() + at, std::min<size_t>(pieceLength, stream.size() - at), digest, sha1BlocksPortable);
    expected.insert(expected.end(), digest, digest + 20);
  }
  // Chunk sizes of 1, one under, at and over the piece length, and the whole stream force appends
  // that start and end on every side of a piece boundary.
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65}, size_t{333}, size_t{1000}}) {
    CGetSHA1 hasher(pieceLength, static_cast<int64_t>(stream.size()), 2);
    for (size_t at = 0; at < stream.size(); at += chunk) {
      ASSERT_TRUE(hasher.append(stream.data() + at, std::min(chunk, stream.size() - at))) << "chunk " << chunk;
    }
    ASSERT_TRUE(hasher.finish()) << "chunk " << chunk;
    EXPECT_EQ(ByteArray(hasher.digests(), hasher.digests() + hasher.digestBytes()), expected) << "chunk " << chunk;
  }
}

TEST(Pieces, TheStreamMustBeExactlyTheTotal) {
  const ByteArray bytes = patternBytes(100, 1);
  // The declared total is binding: finish fails when bytes are missing, and append fails when
  // bytes would pass the total.
  CGetSHA1 shorter(64, 101);
  ASSERT_TRUE(shorter.append(bytes.data(), 100));
  EXPECT_FALSE(shorter.finish()) << "a stream shorter than its total";
  CGetSHA1 longer(64, 99);
  EXPECT_FALSE(longer.append(bytes.data(), 100)) << "a stream longer than its total";
  CGetSHA1 room(64, 10);
  // room offers no more than the bytes still owed, commit refuses more than that, and 10 bytes
  // finish as one 20-byte digest.
  CGetSHA1::Room offered = room.room();
  EXPECT_EQ(offered.size, 10u) << "room beyond the total";
  EXPECT_FALSE(room.commit(11));
  EXPECT_TRUE(room.commit(10));
  EXPECT_EQ(room.room().size, 0u);
  EXPECT_TRUE(room.finish());
  EXPECT_EQ(room.digestBytes(), 20);
}

TEST(Pieces, AFileThatChangedSinceTheListingFails) {
  TestFolder folder;
  folder.writeFile(L"f", patternBytes(100, 3));
  struct Case {
    int64_t listedSize;
    int32_t pieceLength;
    bool ok;
  };
  // Grown and shrunk files, with the piece buffer full or not at the listed end.
  const Case cases[] = {{100, 64, true},  {99, 64, false}, {99, 33, false},
                        {101, 64, false}, {64, 64, false}, {0, 64, false}};
  for (const auto& c : cases) {
    CGetSHA1 hasher(c.pieceLength, c.listedSize);
    EXPECT_EQ(hashSingleFile(hasher, folder / L"f", c.listedSize, nullptr) == HashResult::done, c.ok)
        << "listed " << c.listedSize << ", piece length " << c.pieceLength;
    // Even on failure, no more digests are written than the listed size allows: listed /
    // pieceLength + 1 pieces.
    EXPECT_LE(hasher.digestBytes(), (c.listedSize / c.pieceLength + 1) * 20);
  }
}

TEST(Pieces, ASmallFileThatChangedOrCannotBeOpenedFailsAmongMany) {
  TestFolder folder;
  // Names f10 to f21 keep the listing order the same as creation order.
  for (int i = 0; i < 12; ++i) folder.writeFile(L"src\\f" + std::to_wstring(10 + i), patternBytes(100 + i, i));
  std::vector<FileEntry> files;
  ASSERT_EQ(listFolder(folder / L"src", "src", files), WalkResult::complete);
  ASSERT_EQ(files.size(), 12u);
  auto hashed = [](const std::vector<FileEntry>& list) {
    int64_t total = 0;
    for (const auto& file : list) total += file.size;
    CGetSHA1 hasher(64, total);
    return hashFiles(hasher, list, nullptr);
  };
  for (int64_t change : {-1, 1}) {
    auto changed = files;
    // One listed size off by a byte in either direction must make the whole run fail.
    changed[9].size += change;
    EXPECT_EQ(hashed(changed), HashResult::failed) << "listed size off by " << change;
  }
  HANDLE lock = CreateFileW(joinedWidePath(files[5]).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_EQ(hashed(files), HashResult::failed);
  CloseHandle(lock);
  // With the lock released, the same unchanged list hashes, so the earlier failures came only from
  // the change and the lock.
  EXPECT_EQ(hashed(files), HashResult::done);
}

TEST(Pieces, MissingFileOrEmptyListFails) {
  TestFolder folder;
  CGetSHA1 hasher(64, 10);
  EXPECT_EQ(hashSingleFile(hasher, folder / L"missing", 10, nullptr), HashResult::failed);
  CGetSHA1 none(64, 0);
  // An empty list fails even though its total of 0 is matched.
  EXPECT_EQ(hashFiles(none, {}, nullptr), HashResult::failed);
}

TEST(Walk, ListsHiddenFilesWithTheirComponentsAndLeavesTheCurrentDirectoryAlone) {
  TestFolder folder;
  folder.writeFile(L"src\\x.txt", patternBytes(5, 1));
  folder.writeFile(L"src\\d\\y.bin", patternBytes(7, 2));
  folder.writeFile(L"src\\hidden", patternBytes(1, 3));
  folder.makeFolder(L"src\\empty\\deeper");
  // A file that is both hidden and system must still be listed; the empty folders add no entries.
  SetFileAttributesW((folder / L"src\\hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  wchar_t before[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH, before);
  std::vector<FileEntry> files;
  AnsiText given = folder.ansiPath() + "\\src";
  ASSERT_EQ(listFolder(folder / L"src", given, files), WalkResult::complete);
  ASSERT_EQ(files.size(), 3u);
  // Components start with the given text exactly as passed, followed by the names below it;
  // entries come depth first in listing order.
  EXPECT_EQ(files[0].components, (std::vector<AnsiText>{given, "d", "y.bin"}));
  EXPECT_EQ(files[0].size, 7);
  EXPECT_EQ(joinedWidePath(files[0]), folder / L"src\\d\\y.bin");
  EXPECT_EQ(files[1].components, (std::vector<AnsiText>{given, "hidden"}));
  EXPECT_EQ(files[2].components, (std::vector<AnsiText>{given, "x.txt"}));

  wchar_t after[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH, after);
  // The walk must leave the process's current directory as it found it.
  EXPECT_EQ(std::wstring(after), std::wstring(before));
}

TEST(Walk, ASourceFolderThatCannotBeEnteredAddsNothing) {
  TestFolder folder;
  folder.writeFile(L"a file", patternBytes(5, 1));
  // Neither a missing path nor a plain file can be entered as a folder, and both leave the list
  // empty.
  for (const wchar_t* name : {L"missing", L"a file"}) {
    std::vector<FileEntry> files;
    EXPECT_EQ(listFolder(folder / name, "given", files), WalkResult::folderNotEntered);
    EXPECT_TRUE(files.empty());
  }
}

TEST(Walk, ASubFolderThatCannotBeEnteredMakesTheWalkIncomplete) {
  TestFolder folder;
  folder.writeFile(L"src\\a.txt", patternBytes(5, 1));
  folder.writeFile(L"src\\b\\inside.txt", patternBytes(5, 2));
  folder.writeFile(L"src\\c.txt", patternBytes(5, 3));
  // Another program holding the folder without sharing keeps everyone out of it.
  HANDLE lock = CreateFileW((folder / L"src\\b").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  std::vector<FileEntry> files;
  // One sub-folder that cannot be entered makes the whole walk incomplete rather than silently
  // skipping it.
  EXPECT_EQ(listFolder(folder / L"src", "src", files), WalkResult::incomplete);
  CloseHandle(lock);
}

}  // namespace
