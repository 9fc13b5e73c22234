// PackStore: loading, lookups, reading and seeking on a small known pack,
// the neutral answers for indexes that name nothing, and refusal of packs
// that break the format's limits (each loaded against guard pages, so a
// read outside the block would trap).

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "resources/pack_store.h"
#include "tests/pack_store/guard_page_blocks.h"
#include "tests/pack_store/pack_builder.h"

namespace {

// A trail byte equal to '\\': 0x81 0x5C is one GBK character.
const AnsiText kDoubleByteName =
    "dir\\\x81\x5C"
    "name.txt";

// Six members cover a plain name, a path, an empty name, kDoubleByteName, a repeat of member 1's
// name with other bytes, and a member with no data.
std::vector<PackMember> sampleMembers() {
  return {
      {"index.html", patternBytes(300, 1)},
      {"css\\skin\\main.css", patternBytes(50, 2)},
      {"", patternBytes(5, 3)},
      {kDoubleByteName, patternBytes(9, 4)},
      {"index.html", patternBytes(10, 5)},  // same name again: never found by name
      {"empty.bin", {}},
  };
}

// Each test gets a fresh store loaded from sampleMembers, with its block ending against a guard
// page.
class LoadedStore : public testing::Test {
 protected:
  // A failed load aborts the test before its body runs.
  void SetUp() override { ASSERT_TRUE(store.loadPack(pack)); }
  // A handle puts the store identifier in the upper 16 bits and the 1-based index in the lower 16.
  // Identifier 0xFFFE and index 3 give 0xFFFE0003.
  uint32_t handle(int32_t index) const { return (uint32_t{store.storeIdentifier()} << 16) | uint32_t(index); }
  // Seeking by 0 from the current position (origin 1) reports the position without moving it.
  int32_t positionOf(int32_t index) { return store.seekMember(index, 0, 1); }

  std::vector<PackMember> members = sampleMembers();
  ByteArray pack = buildPack(members);
  // Declared before store, so store is destroyed first and can hand its block back before the
  // guard regions are freed.
  GuardPageBlocks blocks{GuardSide::afterBlock};
  PackStore store{blocks.allocator()};
};

TEST_F(LoadedStore, ListsEveryMemberInTableOrder) {
  ASSERT_EQ(store.memberCount(), 6);
  for (int32_t index = 1; index <= 6; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(store.memberName(index), members[index - 1].name);
    EXPECT_EQ(store.memberSize(index), int32_t(members[index - 1].data.size()));
    EXPECT_EQ(store.readMember(index, INT32_MAX), members[index - 1].data);
  }
}

TEST_F(LoadedStore, OpensByExactNameFirstMatchWins) {
  struct Case {
    AnsiText name;
    int32_t index;
  };
  const Case cases[] = {
      {"index.html", 1},  // the first of the two, not member 5
      {"css\\skin\\main.css", 2}, {"", 3},
      {"Index.html", 0},  // letter case counts
      {"INDEX.HTML", 0},          {"index.htm", 0},
      {"index.html ", 0},         {"main.css", 0},  // the whole name, not its file part
      {"empty.bin", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A name that matches no member yields handle 0 and empty data.
    EXPECT_EQ(store.openMember(c.name), c.index == 0 ? 0u : handle(c.index));
    EXPECT_EQ(store.memberData(c.name), c.index == 0 ? ByteArray{} : members[c.index - 1].data);
  }
}

TEST_F(LoadedStore, HandlesCarryTheStoreIdentifier) {
  const uint32_t id = store.storeIdentifier();
  // The mask keeps the neighbouring identifier within 16 bits: identifier 0xFFFF gives 0, which
  // still differs.
  const uint32_t otherId = (id + 1) & 0xFFFF;
  struct Case {
    uint32_t handle;
    int32_t index;
    bool valid;
  };
  // The last row is a bare handle 1, whose upper 16 bits are 0. It names member 1 only in a store
  // whose identifier is 0.
  const Case cases[] = {
      {(id << 16) | 1, 1, true},
      {(id << 16) | 6, 6, true},
      {(id << 16) | 0, 0, false},  // index 0 is no member
      {(id << 16) | 7, 7, false},  // past the last member
      {(id << 16) | 0xFFFF, 0xFFFF, false},
      {(otherId << 16) | 1, 0, false},  // another store's handle
      {1, id == 0 ? 1 : 0, id == 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    EXPECT_EQ(store.indexOfHandle(c.handle), c.index);
    // A foreign or out-of-range handle maps to index 0, and isValidIndex rejects 0.
    EXPECT_EQ(store.isValidIndex(store.indexOfHandle(c.handle)), c.valid);
  }
}

TEST_F(LoadedStore, FileNameIsThePartAfterTheLastBackslash) {
  struct Case {
    int32_t index;
    AnsiText fileName;
  };
  const Case cases[] = {
      {1, "index.html"},  // no backslash: the whole name
      {2, "main.css"},    // three components: the third
      {3, ""},            // empty name
      {4,
       "\x81\x5C"
       "name.txt"},  // 0x5C inside a double-byte character is no separator
      {0, ""},
      {7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(store.memberFileName(c.index), c.fileName);
  }
}

TEST_F(LoadedStore, SeekStaysWithinTheMember) {
  // Member 1 is 300 bytes long; every row starts at position 100.
  struct Case {
    int32_t offset;
    int32_t origin;
    int32_t result;
    int32_t positionAfter;
  };
  // Origins are 0 from the start, 1 from the current position and 2 from the end, and any target
  // from 0 to 300 inclusive is allowed. 100 + INT32_MAX and 300 + INT32_MAX do not fit in 32 bits,
  // so those rows check that such sums are refused rather than wrapped.
  const Case cases[] = {
      {0, 2, 300, 300},
      {-10, 2, 290, 290},
      {-300, 2, 0, 0},
      {50, 1, 150, 150},
      {-100, 1, 0, 0},
      {0, 0, 0, 0},
      {300, 0, 300, 300},
      // Refused, position unchanged:
      {0, 3, -1, 100},
      {0, -1, -1, 100},
      {1, 2, -1, 100},
      {-301, 2, -1, 100},
      {-101, 1, -1, 100},
      {201, 1, -1, 100},
      {-1, 0, -1, 100},
      {301, 0, -1, 100},
      {INT32_MAX, 1, -1, 100},
      {INT32_MIN, 2, -1, 100},
      {INT32_MAX, 2, -1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
    // Each row starts from position 100, and a refused seek must leave the position there.
    ASSERT_EQ(store.seekMember(1, 100, 0), 100);
    EXPECT_EQ(store.seekMember(1, c.offset, c.origin), c.result);
    EXPECT_EQ(positionOf(1), c.positionAfter);
  }
}

TEST_F(LoadedStore, ReadReturnsTheBytesThereAndAdvancesByThem) {
  struct Case {
    int32_t start;
    int32_t count;
    int32_t returned;
  };
  // A read returns what lies between the position and the member's end: from 295, a count of 10
  // yields 5 bytes. Zero and negative counts read nothing.
  const Case cases[] = {
      {0, 0, 0},    {0, 10, 10},         {0, 300, 300}, {290, 10, 10},     {295, 10, 5},  // near the end: what is there
      {300, 10, 0}, {0, INT32_MAX, 300}, {0, -1, 0},    {5, INT32_MIN, 0},
  };
  const ByteArray& data = members[0].data;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
    ASSERT_EQ(store.seekMember(1, c.start, 0), c.start);
    EXPECT_EQ(store.readMember(1, c.count), ByteArray(data.begin() + c.start, data.begin() + c.start + c.returned));
    // The position moves by the number of bytes returned, not by the count asked for.
    EXPECT_EQ(positionOf(1), c.start + c.returned);
  }
  EXPECT_TRUE(store.readMember(6, 10).empty());  // an empty member
}

TEST_F(LoadedStore, InvalidIndexesGetNeutralAnswersAndChangeNothing) {
  // Member 1 is moved to 42 first, so any effect of the invalid indexes on it would show in the
  // final check.
  ASSERT_EQ(store.seekMember(1, 42, 0), 42);
  for (int32_t index : {0, -1, 7, 0xFFFF, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(store.isValidIndex(index));
    EXPECT_EQ(store.memberName(index), "");
    EXPECT_EQ(store.memberFileName(index), "");
    EXPECT_TRUE(store.memberSample(index).empty());
    EXPECT_EQ(store.memberSize(index), 0);
    EXPECT_TRUE(store.readMember(index, 10).empty());
    EXPECT_EQ(store.seekMember(index, 0, 0), -1);
    store.closeMember(index);
  }
  EXPECT_EQ(positionOf(1), 42);
}

TEST_F(LoadedStore, OpenersShareOnePositionPerMember) {
  const uint32_t first = store.openMember("css\\skin\\main.css");
  const uint32_t second = store.openMember("css\\skin\\main.css");
  // There is one handle per member, not one per open call, so both openers share a single
  // position.
  ASSERT_EQ(first, second);
  const int32_t index = store.indexOfHandle(first);
  EXPECT_EQ(store.readMember(index, 20), ByteArray(members[1].data.begin(), members[1].data.begin() + 20));
  EXPECT_EQ(store.seekMember(store.indexOfHandle(second), 0, 1), 20);
  // Member 1 was not touched in this test, so it is still at 0.
  EXPECT_EQ(positionOf(1), 0);  // other members keep their own position
  store.closeMember(store.indexOfHandle(second));
  // Closing resets the shared position to 0 for every holder of the handle.
  EXPECT_EQ(store.seekMember(index, 0, 1), 0);
  EXPECT_EQ(store.openMember("css\\skin\\main.css"), first);  // handles stay valid after closing
  EXPECT_EQ(store.readMember(index, 50), members[1].data);
}

TEST_F(LoadedStore, SecondLoadIsRefusedAndKeepsTheFirstPack) {
  // The store keeps its first pack, and only one block remains live after the refused load.
  EXPECT_FALSE(store.loadPack(buildPack({{"other.html", patternBytes(4, 9)}})));
  EXPECT_EQ(store.memberCount(), 6);
  EXPECT_EQ(store.openMember("other.html"), 0u);
  EXPECT_EQ(store.memberData("index.html"), members[0].data);
  EXPECT_EQ(blocks.liveBlocks(), 1u);
}

TEST_F(LoadedStore, ParseOfAnythingButAFreshOwnBlockIsRefused) {
  // parsePack is refused on a loaded store, on a bare pointer that carries no length, and on
  // nullptr. None of these fills the fresh store.
  EXPECT_FALSE(store.parsePack(pack.data()));  // loaded already
  PackStore fresh;
  EXPECT_FALSE(fresh.parsePack(pack.data()));  // a buffer whose length the store cannot know
  EXPECT_FALSE(fresh.parsePack(nullptr));
  EXPECT_EQ(fresh.memberCount(), 0);
}

TEST_F(LoadedStore, CopySharesTheBlockUntilTheLastOwnerLetsGo) {
  // The copy is heap-allocated and shares the block and the identifier; it is released and deleted
  // by hand below.
  PackStore* copy = store.copy();
  EXPECT_EQ(copy->storeIdentifier(), store.storeIdentifier());
  EXPECT_TRUE(copy->isLoaded());
  EXPECT_EQ(copy->openMember("empty.bin"), handle(6));
  store.release();
  EXPECT_EQ(store.memberCount(), 0);
  EXPECT_EQ(blocks.liveBlocks(), 1u);  // the copy still reads from it
  EXPECT_EQ(copy->memberData("index.html"), members[0].data);
  copy->release();
  delete copy;
  // The block is freed only after both owners have released it.
  EXPECT_EQ(blocks.liveBlocks(), 0u);
}

TEST(PackStoreIdentifiers, EachStoreTakesTheNextLowerIdentifier) {
  PackStore first;
  PackStore second;
  // The uint16_t cast lets the step wrap, so an identifier of 0 followed by 0xFFFF also passes.
  EXPECT_EQ(second.storeIdentifier(), uint16_t(first.storeIdentifier() - 1));
  std::unique_ptr<PackStore> copy(first.copy());
  PackStore third;  // a copy is no construction: the counter did not move
  EXPECT_EQ(third.storeIdentifier(), uint16_t(second.storeIdentifier() - 1));
}

// The sample starts at pack byte 962 for every member and stops at the pack's end or after a fixed
// length. With 2000 bytes, data starts at 16 + 9 + 9 + 32 = 66, so the pack has 2066 bytes and
// 1104 of them follow byte 962. With 30000 bytes, 29104 follow byte 962 but only 20583 come back,
// which is that fixed length.
TEST(PackStoreSample, IsAFixedWindowOfThePackClippedToTheBlock) {
  struct Case {
    size_t memberSize;
    size_t sampleSize;
  };
  const Case cases[] = {
      {100, 0},                 // the pack ends before byte 962
      {2000, 2000 + 66 - 962},  // the data of "a" begins at 66
      {30000, 20583},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memberSize);
    // Member b has no data yet gets the same window, so the sample does not depend on the member's
    // own bytes.
    const ByteArray pack = buildPack({{"a", patternBytes(c.memberSize, 1)}, {"b", {}}});
    GuardPageBlocks blocks(GuardSide::afterBlock);
    PackStore store(blocks.allocator());
    ASSERT_TRUE(store.loadPack(pack));
    for (int32_t index : {1, 2}) {
      const ByteArray sample = store.memberSample(index);
      ASSERT_EQ(sample.size(), c.sampleSize);
      EXPECT_TRUE(std::equal(sample.begin(), sample.end(), pack.begin() + 962));
    }
  }
}

// ---- Refused packs -------------------------------------------------------

using PackMutation = void (*)(ByteArray& pack, const std::vector<PackMember>& members);

// Pairs a description of the damage with the function that applies it to a copy of the good pack.
struct MalformedCase {
  const char* what;
  PackMutation mutate;
};

// In the good pack built from these members, the table ends at 16 + 18 + 14 = 48 and data starts
// at 80 after 32 filler bytes. The size fields sit at 28 and 42, and the pack is 140 bytes long.
std::vector<PackMember> twoMembers() { return {{"index.html", patternBytes(40, 1)}, {"app.js", patternBytes(20, 2)}}; }

const MalformedCase kMalformedPacks[] = {
    {"wrong magic", [](ByteArray& p, auto&) { p[6] = 'S'; }},
    {"magic with a non-zero eighth byte", [](ByteArray& p, auto&) { p[7] = 'x'; }},
    {"count 0", [](ByteArray& p, auto&) { putInt32(p, 12, 0); }},
    {"count -1", [](ByteArray& p, auto&) { putInt32(p, 12, -1); }},
    {"count INT32_MIN", [](ByteArray& p, auto&) { putInt32(p, 12, INT32_MIN); }},
    {"count too large for a handle", [](ByteArray& p, auto&) { putInt32(p, 12, 0x10000); }},
    {"table running past the end", [](ByteArray& p, auto&) { putInt32(p, 12, 50); }},
    {"count INT32_MAX", [](ByteArray& p, auto&) { putInt32(p, 12, INT32_MAX); }},
    {"shorter than the header", [](ByteArray& p, auto&) { p.resize(12); }},
    {"header only", [](ByteArray& p, auto&) { p.resize(16); }},
    {"table running into the data",
     [](ByteArray& p, auto& m) {
       // Without filler, member data follows the table at once, so a third table entry would have
       // to find its name's zero byte inside that data.
       p = buildPack(m, 0);
       putInt32(p, 12, int32_t(m.size()) + 1);  // the data holds no zero byte
     }},
    {"name without its zero byte",
     [](ByteArray& p, auto& m) {
       // Keeps the header and the first name's ten bytes but drops the name's zero byte at offset
       // 26.
       p.resize(16 + m[0].name.size());
       putInt32(p, 12, 1);
     }},
    {"entry cut after the name's zero byte",
     [](ByteArray& p, auto& m) {
       // Cutting at 31 keeps the zero byte, the reserved byte and three of the six remaining
       // bytes, short of the 34 bytes the entry needs.
       p.resize(16 + m[0].name.size() + 5);
       putInt32(p, 12, 1);
     }},
    {"second entry cut in its size field", [](ByteArray& p, auto& m) { p.resize(sizeFieldOffset(m, 2) + 2); }},
    {"data offset inside the table", [](ByteArray& p, auto& m) { putInt32(p, 8, int32_t(tableEnd(m)) - 1); }},
    {"data offset inside the header", [](ByteArray& p, auto&) { putInt32(p, 8, 8); }},
    {"data offset negative", [](ByteArray& p, auto&) { putInt32(p, 8, -1); }},
    {"data offset INT32_MIN", [](ByteArray& p, auto&) { putInt32(p, 8, INT32_MIN); }},
    {"data offset past the end", [](ByteArray& p, auto&) { putInt32(p, 8, int32_t(p.size()) + 1); }},
    {"data offset INT32_MAX", [](ByteArray& p, auto&) { putInt32(p, 8, INT32_MAX); }},
    {"last size one past the end",
     [](ByteArray& p, auto& m) { putInt32(p, sizeFieldOffset(m, 2), int32_t(m[1].data.size()) + 1); }},
    {"first size past the end", [](ByteArray& p, auto& m) { putInt32(p, sizeFieldOffset(m, 1), int32_t(p.size())); }},
    {"pack one byte short", [](ByteArray& p, auto&) { p.pop_back(); }},
    {"sizes whose sum overflows",
     [](ByteArray& p, auto& m) {
       // Each size alone exceeds the pack, and together they sum to 4294967294, which overflows 32
       // bits.
       putInt32(p, sizeFieldOffset(m, 1), INT32_MAX);
       putInt32(p, sizeFieldOffset(m, 2), INT32_MAX);
     }},
    {"negative size", [](ByteArray& p, auto& m) { putInt32(p, sizeFieldOffset(m, 2), -1); }},
    {"negative size balancing a large one",
     [](ByteArray& p, auto& m) {
       // 100 - 40 = 60 equals the real data total, so only a check of each size on its own, not of
       // the sum, refuses this pack.
       putInt32(p, sizeFieldOffset(m, 1), 100);
       putInt32(p, sizeFieldOffset(m, 2), -40);
     }},
    {"size INT32_MIN", [](ByteArray& p, auto& m) { putInt32(p, sizeFieldOffset(m, 1), INT32_MIN); }},
};

// Every damage is tried against both guard sides. After each refusal the same store must accept
// the good pack, so a refusal leaves the store usable.
TEST(PackStoreRefusal, MalformedPacksAreRefusedAndALaterGoodPackLoads) {
  const std::vector<PackMember> members = twoMembers();
  const ByteArray good = buildPack(members);
  for (GuardSide side : {GuardSide::afterBlock, GuardSide::beforeBlock}) {
    for (const MalformedCase& c : kMalformedPacks) {
      SCOPED_TRACE(testing::Message() << c.what
                                      << (side == GuardSide::afterBlock ? " (guard after)" : " (guard before)"));
      ByteArray bad = good;
      c.mutate(bad, members);
      GuardPageBlocks blocks(side);
      PackStore store(blocks.allocator());
      EXPECT_FALSE(store.loadPack(bad));
      EXPECT_FALSE(store.isLoaded());
      EXPECT_EQ(store.memberCount(), 0);
      EXPECT_EQ(store.openMember("index.html"), 0u);
      EXPECT_EQ(blocks.liveBlocks(), 0u);  // a refused pack's block is given back at once
      ASSERT_TRUE(store.loadPack(good));
      EXPECT_EQ(store.memberData("app.js"), members[1].data);
    }
  }
}

TEST(PackStoreRefusal, EmptyPackIsRefused) {
  GuardPageBlocks blocks(GuardSide::afterBlock);
  PackStore store(blocks.allocator());
  EXPECT_FALSE(store.loadPack({}));
  // The empty pack is refused before any block is requested.
  EXPECT_EQ(blocks.allocations(), 0u);
  EXPECT_TRUE(store.loadPack(buildPack(twoMembers())));
}

TEST(PackStoreRefusal, FailedAllocationIsRefused) {
  // This allocator always fails; no context is given because neither function uses one.
  PackStore store({.allocate = [](size_t, void*) -> uint8_t* { return nullptr; }, .release = [](uint8_t*, void*) {}});
  EXPECT_FALSE(store.loadPack(buildPack(twoMembers())));
  EXPECT_EQ(store.memberCount(), 0);
}

// Packs at the edges of the limits are still good.
TEST(PackStoreLimits, PacksAtTheEdgesLoad) {
  struct Case {
    const char* what;
    std::vector<PackMember> members;
    size_t filler;
    size_t trailing;
  };
  // Each pack sits on a limit the store must still accept: a data offset equal to the table's end,
  // bytes left past the data, zero sizes, and an empty name.
  const Case cases[] = {
      {"no filler: data right after the table", twoMembers(), 0, 0},
      {"bytes after the last member", twoMembers(), 32, 7},
      {"only empty members", {{"a", {}}, {"b", {}}}, 0, 0},
      {"one member with an empty name and no data", {{"", {}}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteArray pack = buildPack(c.members, c.filler);
    // The extra bytes go after buildPack's output, so the data offset and the sizes still describe
    // only the members.
    pack.resize(pack.size() + c.trailing, 0xAB);
    for (GuardSide side : {GuardSide::afterBlock, GuardSide::beforeBlock}) {
      GuardPageBlocks blocks(side);
      PackStore store(blocks.allocator());
      ASSERT_TRUE(store.loadPack(pack));
      ASSERT_EQ(store.memberCount(), int32_t(c.members.size()));
      for (int32_t index = 1; index <= store.memberCount(); ++index)
        EXPECT_EQ(store.readMember(index, INT32_MAX), c.members[index - 1].data);
    }
  }
}

}  // namespace
