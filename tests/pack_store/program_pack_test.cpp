// The program's own pack, built from the page by tools/make_pack.py and
// compiled in. This program constructs no store before the one below, so it
// holds the identifier the program's store gets: 0xFFFF.

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "resources/pack_store.h"
#include "resources/program_pack.h"

namespace {

int32_t headerInt32(std::span<const uint8_t> pack, size_t offset) {
  int32_t value;
  std::memcpy(&value, pack.data() + offset, sizeof value);
  return value;
}

TEST(ProgramPack, LoadsIntoTheProgramsStoreAsOnePage) {
  PackStore store;  // the first store of this process
  ASSERT_EQ(store.storeIdentifier(), 0xFFFF);

  const std::span<const uint8_t> pack = programPack();
  ASSERT_GT(pack.size(), 66u);
  // The layout the packer writes: the table of one entry ends at 34,
  // 32 zero bytes of filler, the page from offset 66.
  EXPECT_EQ(headerInt32(pack, 8), 66);
  EXPECT_EQ(headerInt32(pack, 12), 1);
  for (size_t at = 34; at < 66; ++at) EXPECT_EQ(pack[at], 0) << at;

  ASSERT_TRUE(store.loadPack(pack));
  EXPECT_EQ(store.memberCount(), 1);
  EXPECT_EQ(store.memberName(1), "index.html");
  EXPECT_EQ(store.openMember("index.html"), 0xFFFF0001u);
  EXPECT_EQ(store.openMember("Index.html"), 0u);
  EXPECT_EQ(store.memberSize(1), int32_t(pack.size() - 66));

  const ByteArray page = store.readMember(store.indexOfHandle(0xFFFF0001u), store.memberSize(1));
  ASSERT_EQ(page.size(), pack.size() - 66);
  EXPECT_EQ(page.front(), pack[66]);
  EXPECT_TRUE(std::equal(page.begin(), page.end(), pack.begin() + 66));
  const std::string_view text(reinterpret_cast<const char*>(page.data()), page.size());
  EXPECT_NE(text.find("<title>Larkspan</title>"), std::string_view::npos);
  EXPECT_EQ(store.seekMember(1, 0, 2), store.memberSize(1));

  // Handles around the program's identifier.
  EXPECT_EQ(store.indexOfHandle(0xFFFF0000u), 0);       // index 0 is no member
  EXPECT_EQ(store.indexOfHandle(0xFFFFFFFFu), 0xFFFF);  // INVALID_HANDLE_VALUE's bits
  EXPECT_FALSE(store.isValidIndex(store.indexOfHandle(0xFFFFFFFFu)));
  EXPECT_EQ(store.indexOfHandle(0xFFFE0001u), 0);

  PackStore next;
  EXPECT_EQ(next.storeIdentifier(), 0xFFFE);
}

}  // namespace
