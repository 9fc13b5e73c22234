/*
 * Tests the SHA-1 code: its portable and SHA-extension block functions, its incremental and
 * one-shot use, its paired digesting, and which block function is picked. The parameterized suite
 * runs the same vector and reset tests once for each block function. The SHA-extension run is
 * skipped on processors without those instructions. The other tests compare the fast or paired
 * results against the portable one, byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_folder.h"
#include "torrent/sha1.h"

namespace {

// Lower-case hex, two characters per byte with the high nibble first. For example, 0xa9 becomes
// "a9".
std::string hex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// `available` is worked out when the suite is set up. When it is false, SetUp skips every test of
// that path.
struct BlockPath {
  const char* name;
  Sha1BlockFunction blocks;
  bool available;
};

class Sha1Path : public testing::TestWithParam<BlockPath> {
 protected:
  void SetUp() override {
    if (!GetParam().available) GTEST_SKIP() << "this processor has no SHA extensions";
  }
};

// FIPS 180-1 appendix A and B, the million-"a" message of appendix C, and the empty message.
TEST_P(Sha1Path, PublishedTestVectors) {
  struct Vector {
    std::string message;
    const char* digest;
  };
  const Vector vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  for (const auto& vector : vectors) {
    uint8_t digest[20];
    CSHA1::digestOf(vector.message.data(), vector.message.size(), digest, GetParam().blocks);
    EXPECT_EQ(hex(digest, 20), vector.digest) << '"' << vector.message << '"';
  }

  // A million "a", added in uneven parts so the partial-block carry is used.
  std::string chunk(999, 'a');
  CSHA1 sha(GetParam().blocks);
  size_t added = 0;
  // Part sizes follow 1, 8, 57, 400, 805 and so on, always between 1 and 998, so they fit in the
  // 999-byte chunk and rarely end on a 64-byte block. The min() trims the last part so exactly
  // 1,000,000 bytes are added.
  for (size_t part = 1; added < 1000000; part = part * 7 % 998 + 1) {
    size_t count = std::min(part, 1000000 - added);
    sha.addBytes(chunk.data(), count);
    added += count;
  }
  // finish() must come before getDigest(), which reads the finished state.
  sha.finish();
  uint8_t digest[20];
  sha.getDigest(digest);
  EXPECT_EQ(hex(digest, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST_P(Sha1Path, ResetStartsAFreshMessage) {
  CSHA1 sha(GetParam().blocks);
  sha.addBytes("something else", 14);
  // Nothing of "something else" may reach the digest: the result must be the plain "abc" digest.
  sha.reset();
  sha.addBytes("abc", 3);
  sha.finish();
  uint8_t digest[20];
  sha.getDigest(digest);
  EXPECT_EQ(hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha1Path,
                         testing::Values(BlockPath{"portable", sha1BlocksPortable, true},
                                         BlockPath{"sha_extensions", sha1BlocksShaExtensions, sha1HasShaExtensions()}),
                         [](const testing::TestParamInfo<BlockPath>& info) { return std::string(info.param.name); });

TEST(Sha1, BothPathsAgreeOnEveryLengthUpTo200) {
  if (!sha1HasShaExtensions()) GTEST_SKIP() << "this processor has no SHA extensions";
  ByteArray bytes = patternBytes(200 + 3, 7);
  // Offset takes only 0 and 3. Lengths 0 to 200 cross the 55/56-byte point where SHA-1 padding
  // needs an extra block, as well as several 64-byte block ends. The 203 bytes leave room for
  // offset 3 plus 200.
  for (size_t offset = 0; offset < 4; offset += 3) {  // aligned and unaligned input
    for (size_t length = 0; length + offset <= bytes.size() && length <= 200; ++length) {
      uint8_t portable[20], fast[20];
      CSHA1::digestOf(bytes.data() + offset, length, portable, sha1BlocksPortable);
      CSHA1::digestOf(bytes.data() + offset, length, fast, sha1BlocksShaExtensions);
      ASSERT_EQ(hex(portable, 20), hex(fast, 20)) << "length " << length << " offset " << offset;
    }
  }
}

// Two messages digested side by side give each its own digest: every length
// around the block and padding boundaries, and a piece-sized one with a tail.
TEST(Sha1, PairsGiveTheDigestsOfTheirMessages) {
  // 3 spare bytes so that offset 3 with the longest length, 262144 + 17, still fits.
  ByteArray first = patternBytes(262144 + 17 + 3, 11);
  ByteArray second = patternBytes(262144 + 17 + 3, 12);
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 200; ++length) lengths.push_back(length);
  lengths.push_back(262144);
  lengths.push_back(262144 + 17);
  for (size_t offset : {0, 3}) {  // aligned and unaligned input
    for (size_t length : lengths) {
      uint8_t expectedA[20], expectedB[20], pairA[20], pairB[20];
      CSHA1::digestOf(first.data() + offset, length, expectedA, sha1BlocksPortable);
      CSHA1::digestOf(second.data() + offset, length, expectedB, sha1BlocksPortable);
      // Both messages have the same length. Each result must match the portable one-at-a-time
      // digest.
      CSHA1::digestPairOf(first.data() + offset, second.data() + offset, length, pairA, pairB);
      ASSERT_EQ(hex(pairA, 20), hex(expectedA, 20)) << "length " << length << " offset " << offset;
      ASSERT_EQ(hex(pairB, 20), hex(expectedB, 20)) << "length " << length << " offset " << offset;
    }
  }
  // The same message twice, and the published "abc".
  uint8_t a[20], b[20];
  CSHA1::digestPairOf("abc", "abc", 3, a, b);
  EXPECT_EQ(hex(a, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex(b, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1, TheChosenPathIsTheFastOneWhenThereIsOne) {
  // sha1BestBlockFunction must return the SHA-extension function when the processor has it, and
  // the portable one otherwise.
  EXPECT_EQ(sha1BestBlockFunction(), sha1HasShaExtensions() ? sha1BlocksShaExtensions : sha1BlocksPortable);
}

}  // namespace
