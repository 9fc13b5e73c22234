// Thousands of randomly damaged packs, each loaded into a block placed flush
// against a PAGE_NOACCESS page (after it, then before it): any read outside
// the block traps. Every load must agree with a plain reference reading of
// the format's limits, and a pack that loads must serve exactly its bytes.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

#include "resources/pack_store.h"
#include "tests/pack_store/guard_page_blocks.h"
#include "tests/pack_store/pack_builder.h"

namespace {

struct ExpectedMember {
  AnsiText name;
  size_t offset = 0;
  size_t size = 0;
};

// The format's limits read as directly as possible: the table lies within the
// pack, every name ends inside it, the data offset is at or past the end of
// the table, and the data of all members fits between it and the pack's end.
std::optional<std::vector<ExpectedMember>> referenceParse(const ByteArray& pack) {
  static const uint8_t magic[8] = {'w', 'k', 'e', '_', 'r', 'e', 's', 0};
  if (pack.size() < 16 || !std::equal(magic, magic + 8, pack.begin())) return std::nullopt;
  const int64_t dataOffset = getInt32(pack, 8);
  const int64_t count = getInt32(pack, 12);
  if (count < 1 || count > 0xFFFF) return std::nullopt;
  std::vector<ExpectedMember> members;
  size_t at = 16;
  for (int64_t i = 0; i < count; ++i) {
    size_t end = at;
    while (end < pack.size() && pack[end] != 0) ++end;
    if (end + 8 > pack.size()) return std::nullopt;
    const int32_t size = getInt32(pack, end + 2);
    if (size < 0) return std::nullopt;
    members.push_back({AnsiText(pack.begin() + at, pack.begin() + end), 0, size_t(size)});
    at = end + 8;
  }
  if (dataOffset < int64_t(at) || dataOffset > int64_t(pack.size())) return std::nullopt;
  uint64_t cursor = uint64_t(dataOffset);
  for (ExpectedMember& member : members) {
    member.offset = cursor;
    cursor += member.size;
    if (cursor > pack.size()) return std::nullopt;
  }
  return members;
}

class Mutator {
 public:
  Mutator(uint32_t seed, std::vector<size_t> fieldOffsets) : random_(seed), fieldOffsets_(std::move(fieldOffsets)) {}

  void mutate(ByteArray& pack) {
    const int rounds = 1 + pick(3);
    for (int round = 0; round < rounds; ++round) mutateOnce(pack);
  }

 private:
  size_t pick(size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<size_t>(0, bound - 1)(random_); }

  int32_t interestingValue(const ByteArray& pack) {
    const int32_t size = int32_t(pack.size());
    const int32_t values[] = {0,         1,         2,    -1,       -2,       16,        0xFFFF,   0x10000,
                              INT32_MIN, INT32_MAX, size, size - 1, size + 1, size - 16, size / 2, int32_t(pick(64))};
    return values[pick(std::size(values))];
  }

  void mutateOnce(ByteArray& pack) {
    switch (pick(8)) {
      case 0:
        if (!pack.empty()) pack[pick(pack.size())] ^= uint8_t(1u << pick(8));
        break;
      case 1:
        if (!pack.empty()) pack[pick(pack.size())] = uint8_t(pick(256));
        break;
      case 2:  // zero bytes end names: add or remove one
        if (!pack.empty()) pack[pick(pack.size())] = pick(2) ? 0 : 'x';
        break;
      case 3:
      case 4: {  // a header or size field, or anywhere
        size_t at = pick(3) ? fieldOffsets_[pick(fieldOffsets_.size())] : pick(pack.size());
        if (at + 4 <= pack.size()) putInt32(pack, at, interestingValue(pack));
        break;
      }
      case 5:
        pack.resize(pick(pack.size() + 1));
        break;
      case 6:
        for (size_t n = 1 + pick(16); n > 0; --n) pack.push_back(uint8_t(pick(256)));
        break;
      case 7:  // shift everything after a point
        if (pick(2) && !pack.empty())
          pack.erase(pack.begin() + pick(pack.size()));
        else
          pack.insert(pack.begin() + pick(pack.size() + 1), uint8_t(pick(256)));
        break;
    }
  }

  std::mt19937 random_;
  std::vector<size_t> fieldOffsets_;
};

// Uses every operation on every member, reading each member to its end and
// trying to read and seek past it.
void exerciseMembers(PackStore& store, const ByteArray& pack, const std::vector<ExpectedMember>& expected) {
  ASSERT_EQ(store.memberCount(), int32_t(expected.size()));
  for (int32_t index = 1; index <= store.memberCount(); ++index) {
    const ExpectedMember& member = expected[index - 1];
    const ByteArray bytes(pack.begin() + member.offset, pack.begin() + member.offset + member.size);
    ASSERT_EQ(store.memberName(index), member.name);
    ASSERT_EQ(store.memberSize(index), int32_t(member.size));
    ByteArray read;
    for (ByteArray chunk; !(chunk = store.readMember(index, 7)).empty();)
      read.insert(read.end(), chunk.begin(), chunk.end());
    ASSERT_EQ(read, bytes);
    EXPECT_TRUE(store.readMember(index, INT32_MAX).empty());
    EXPECT_EQ(store.seekMember(index, 1, 1), -1);
    EXPECT_EQ(store.seekMember(index, -1, 2), member.size == 0 ? -1 : int32_t(member.size) - 1);
    store.closeMember(index);
    EXPECT_EQ(store.readMember(index, INT32_MAX), bytes);
    store.memberFileName(index);
    store.memberSample(index);
    // Lookups by name find the first member of that name.
    int32_t first = 1;
    while (expected[first - 1].name != member.name) ++first;
    EXPECT_EQ(store.indexOfHandle(store.openMember(member.name)), first);
    const ExpectedMember& firstMember = expected[first - 1];
    EXPECT_EQ(store.memberData(member.name),
              ByteArray(pack.begin() + firstMember.offset, pack.begin() + firstMember.offset + firstMember.size));
  }
}

TEST(PackStoreMutations, DamagedPacksNeverReadOutsideTheBlock) {
  const std::vector<PackMember> members = {
      {"index.html", patternBytes(120, 1)},
      {"css\\skin\\a.css", patternBytes(30, 2)},
      {"", {}},
      {"\xB1\xED\\\x81\x5C.js", patternBytes(9, 3)},
  };
  const ByteArray good = buildPack(members);
  std::vector<size_t> fieldOffsets = {8, 12};
  for (size_t index = 1; index <= members.size(); ++index) fieldOffsets.push_back(sizeFieldOffset(members, index));

  const uint32_t seed = 20261215;
  Mutator mutator(seed, fieldOffsets);
  const int iterations = 3000;
  int accepted = 0;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    ByteArray pack = good;
    mutator.mutate(pack);
    const auto expected = referenceParse(pack);
    for (GuardSide side : {GuardSide::afterBlock, GuardSide::beforeBlock}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " iteration " << iteration
                                      << (side == GuardSide::afterBlock ? " guard after" : " guard before"));
      GuardPageBlocks blocks(side);
      PackStore store(blocks.allocator());
      const bool loaded = store.loadPack(pack);
      ASSERT_EQ(loaded, expected.has_value());
      if (loaded) {
        exerciseMembers(store, pack, *expected);
        if (side == GuardSide::afterBlock) ++accepted;
      } else {
        ASSERT_EQ(store.memberCount(), 0);
        ASSERT_EQ(blocks.liveBlocks(), 0u);
        if (iteration % 10 == 0) {
          ASSERT_TRUE(store.loadPack(good));
        }
      }
      if (HasFatalFailure()) return;
    }
  }
  // The mutations must reach both sides of the limits to mean anything.
  EXPECT_GT(accepted, iterations / 20);
  EXPECT_LT(accepted, iterations - iterations / 20);
  RecordProperty("accepted", accepted);
}

}  // namespace
