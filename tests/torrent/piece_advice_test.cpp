/*
 * Tests the piece-size advice helpers. measureSource gathers a source's totals, and
 * torrentBytesFor turns them into an estimated torrent size, which is compared with a torrent that
 * makeTorrent actually wrote. advisedPieceSizeIndex is checked on chosen totals to pick the
 * smallest listed size whose piece count and torrent size stay within limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_folder.h"
#include "torrent/make_torrent.h"
#include "torrent/piece_advice.h"

namespace {

// The estimate against the real thing: sources made and measured, with
// ASCII and Chinese names, many files and one.
TEST(PieceAdvice, TheEstimatedTorrentSizeIsCloseToTheMadeOne) {
  TestFolder folder;
  // 300 files, sized 100 + 37·i, are split between an ASCII and a Chinese sub-folder; a third of
  // them have Chinese names.
  for (int i = 0; i < 300; ++i) {
    std::wstring name = (i % 3 == 0 ? L"章节-" : L"part-") + std::to_wstring(i) + L".bin";
    folder.writeFile(L"src\\" + std::wstring(i % 2 ? L"子目录\\" : L"sub\\") + name, patternBytes(100 + i * 37, i));
  }
  folder.writeFile(L"single\\影片.part1.mkv", patternBytes(900000, 1));
  folder.makeFolder(L"save");
  const AnsiText trackers = "http://tracker.example/announce;udp://other.example:80";
  const AnsiText comment = "a comment";
  const struct {
    int kind;
    std::wstring source;
    std::wstring torrent;
  } cases[] = {{1, L"src", L"save\\src.torrent"}, {2, L"single\\影片.part1.mkv", L"save\\影片.torrent"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    AnsiText source = toAnsi((folder / c.source).c_str());
    SourceMeasure measure;
    ASSERT_TRUE(measureSource(c.kind, source, measure));
    ASSERT_EQ(makeTorrent(c.kind, source, trackers, folder.ansiPath() + "\\save", 1, comment), 0);
    int64_t made = static_cast<int64_t>(folder.readFile(c.torrent).size());
    // The tracker text counts twice, once for "announce" and once inside "announce-list", plus the
    // comment.
    int64_t other = static_cast<int64_t>(trackers.size() * 2 + comment.size()) + 40;
    int64_t estimated = torrentBytesFor(measure, pieceLengthForIndex(1), other);
    // The allowed error is 64 bytes plus 3% of the real size.
    EXPECT_NEAR(static_cast<double>(estimated), static_cast<double>(made), 64 + made * 0.03)
        << "estimated " << estimated << ", made " << made;
  }
  SourceMeasure none;
  EXPECT_FALSE(measureSource(1, folder.ansiPath() + "\\missing", none));
  EXPECT_FALSE(measureSource(2, folder.ansiPath() + "\\src", none)) << "a folder measured as a file";
}

TEST(PieceAdvice, TheSmallestListedSizeWithinBothLimits) {
  const int64_t GB = int64_t{1} << 30;
  const struct {
    const char* what;
    int64_t totalBytes;
    int64_t metadataBytes;
    int advised;
  } cases[] = {
      {"3 GB: 98,304 pieces of 32 KB", 3 * GB, 500, 1},
      {"a little more than 3 GB", 3 * GB + 32769 * 2000, 500, 2},
      {"20 GB: 256 KB gives 81,920 pieces", 20 * GB, 500, 4},
      {"200 GB is over 100,000 pieces even at 2 MB", 200 * GB, 500, 7},
      {"a file list of 3.9 MB leaves little room for digests", GB, 3900 * 1024, 3},
      {"a file list over 4 MB fits no size", GB, 5 << 20, 7},
  };
  // Per the case labels, limits are 100,000 pieces and about 4 MB of torrent. 3 GB at 32 KB is
  // 98,304 pieces, so index 1 fits. Index 7 is also the answer when nothing fits, so bounds are
  // checked only below it. For advised > 1 the next smaller size must fail, proving the advice is
  // the smallest.
  for (const auto& c : cases) {
    SourceMeasure measure{c.totalBytes, 1, c.metadataBytes};
    EXPECT_EQ(advisedPieceSizeIndex(measure, 100), c.advised) << c.what;
    if (c.advised < 7) {
      EXPECT_TRUE(withinAdvisedLimits(measure, pieceLengthForIndex(c.advised), 100)) << c.what;
      if (c.advised > 1) {
        EXPECT_FALSE(withinAdvisedLimits(measure, pieceLengthForIndex(c.advised - 1), 100)) << c.what;
      }
    }
  }
  // Piece counts round up: one byte over a whole piece adds a piece.
  EXPECT_EQ(pieceCountFor(0, 32768), 0);
  EXPECT_EQ(pieceCountFor(32768, 32768), 1);
  EXPECT_EQ(pieceCountFor(32769, 32768), 2);
}

}  // namespace
