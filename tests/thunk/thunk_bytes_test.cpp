// The bytes of the 32-bit adapter and of the x86-64 forwarding stub, as the
// shared writer produces them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/callback_thunk_code.h"

namespace {

// Reads a little-endian 32-bit word. Only the top byte is cast first, because shifting a promoted
// int holding 0x80 or more left by 24 would overflow a signed int.
uint32_t wordAt(const std::vector<unsigned char>& code, size_t at) {
  return code[at] | (code[at + 1] << 8) | (code[at + 2] << 16) | (static_cast<uint32_t>(code[at + 3]) << 24);
}

// Gives the writer eight spare 0xCC bytes past the size it reports, then checks that they are
// untouched, so a writer overrunning its own size fails here.
std::vector<unsigned char> adapter32(uint32_t target, int count) {
  std::vector<unsigned char> code(callbackThunkSize32(count) + 8, 0xCC);  // spare bytes stay 0xCC
  size_t written = writeCallbackThunk32(code.data(), target, count);
  EXPECT_EQ(written, callbackThunkSize32(count));
  for (size_t at = written; at < code.size(); ++at) EXPECT_EQ(code[at], 0xCC) << "wrote past the end";
  code.resize(written);
  return code;
}

// `size` grows by 6 per word from 12, giving 0 → 12, 1 → 18, 3 → 30 and 7 → 54. Displacements step
// down by 4 and end at 8, so push i uses 8 + 4 × (words − i).
struct AdapterCase {
  int words;
  size_t size;
  std::vector<uint32_t> displacements;  // of push i = 1 ... n
};

class AdapterBytes : public testing::TestWithParam<AdapterCase> {};

// Layout checked: a 4-byte prefix, the target word at offset 4, one 6-byte push per word from
// offset 8, and a fixed 4-byte tail.
TEST_P(AdapterBytes, FrameTargetPushesAndReturn) {
  const AdapterCase& c = GetParam();
  const uint32_t target = 0x89ABCDEF;
  std::vector<unsigned char> code = adapter32(target, c.words);
  ASSERT_EQ(code.size(), c.size);

  EXPECT_EQ(std::vector<unsigned char>(code.begin(), code.begin() + 4),
            (std::vector<unsigned char>{0x55, 0x8B, 0xEC, 0xB8}));
  EXPECT_EQ(wordAt(code, 4), target);
  for (int i = 1; i <= c.words; ++i) {
    size_t at = 8 + 6 * (i - 1);
    EXPECT_EQ(code[at], 0xFF) << "push " << i;
    EXPECT_EQ(code[at + 1], 0xB5) << "push " << i;
    EXPECT_EQ(wordAt(code, at + 2), c.displacements[i - 1]) << "push " << i;
  }
  EXPECT_EQ(std::vector<unsigned char>(code.end() - 4, code.end()),
            (std::vector<unsigned char>{0xFF, 0xD0, 0x5D, 0xC3}));
}

INSTANTIATE_TEST_SUITE_P(WordCounts, AdapterBytes,
                         testing::Values(AdapterCase{0, 12, {}}, AdapterCase{1, 18, {8}},
                                         AdapterCase{3, 30, {16, 12, 8}},
                                         AdapterCase{7, 54, {32, 28, 24, 20, 16, 12, 8}}));

// A negative count returns 0 and leaves the buffer unwritten.
TEST(AdapterBytes, NegativeCountWritesNothing) {
  unsigned char code[4] = {0xCC, 0xCC, 0xCC, 0xCC};
  EXPECT_EQ(writeCallbackThunk32(code, 1, -1), 0u);
  EXPECT_EQ(code[0], 0xCC);
}

// Two extra bytes past FORWARDING_STUB_SIZE_64 are set to 0xCC to catch writing past 12 bytes. The
// address sits between the two opcode pairs in little-endian order.
TEST(ForwardingStubBytes, MovabsRaxThenJumpRax) {
  unsigned char code[FORWARDING_STUB_SIZE_64 + 2] = {};
  code[12] = code[13] = 0xCC;
  ASSERT_EQ(writeForwardingStub64(code, 0x0123456789ABCDEFull), 12u);
  const unsigned char expected[12] = {0x48, 0xB8, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0xFF, 0xE0};
  EXPECT_EQ(std::vector<unsigned char>(code, code + 12), std::vector<unsigned char>(expected, expected + 12));
  EXPECT_EQ(code[12], 0xCC);
}

}  // namespace
