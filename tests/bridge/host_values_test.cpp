// The host values written into the page: the run's layout, what is left out,
// and that only the untouched placeholder of "index.html" is ever written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/host_values.h"
#include "resources/pack_store.h"
#include "tests/pack_store/pack_builder.h"

using namespace bridge;

namespace {

std::string placeholder() {
  return std::string(kHostValuesMarker) + std::string(kHostValuesLength - std::string(kHostValuesMarker).size(), ' ');
}

ByteArray bytesOf(const std::string& text) { return ByteArray(text.begin(), text.end()); }

std::string pageWith(const std::string& content) {
  return "<html><head><meta name=\"larkspan-host\" content=\"" + content + "\"><title>t</title></head></html>";
}

class HostValues : public testing::Test {
 protected:
  void SetUp() override { clearHostValues(); }
  void TearDown() override { clearHostValues(); }
};

}  // namespace

TEST_F(HostValues, RunHoldsPairsInOrderPercentEncodedAndPaddedToItsFixedLength) {
  EXPECT_TRUE(setHostValue("key", "0123abcd"));
  EXPECT_TRUE(setHostValue("rpc", "http://127.0.0.1:6800/jsonrpc"));
  EXPECT_TRUE(setHostValue("secret", "a b&c=d%\xE4\xB8\xAD\"<"));
  EXPECT_TRUE(setHostValue("key", "replaced"));  // keeps its place
  const std::string run = hostValuesRun();
  ASSERT_EQ(run.size(), kHostValuesLength);
  const std::string expected =
      "key=replaced&rpc=http%3A%2F%2F127.0.0.1%3A6800%2Fjsonrpc&secret=a%20b%26c%3Dd%25%E4%B8%AD%22%3C";
  EXPECT_EQ(run.substr(0, expected.size()), expected);
  EXPECT_EQ(run.find_first_not_of(' ', expected.size()), std::string::npos);
  // Nothing in the run can end the attribute or start markup.
  EXPECT_EQ(run.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%._~-=& "),
            std::string::npos);
}

TEST_F(HostValues, NamesOutsideTheirAlphabetAreRefused) {
  for (const std::string& name : std::vector<std::string>{"", "a b", "a=b", "a&b", "\xE4\xB8\xAD", std::string(33, 'n')})
    EXPECT_FALSE(setHostValue(name, "v")) << name;
  EXPECT_TRUE(setHostValue(std::string(32, 'n'), "v"));
  EXPECT_TRUE(setHostValue("A_9", "v"));
}

TEST_F(HostValues, AValueThatDoesNotFitIsLeftOutWholeAndLaterOnesStillGoIn) {
  setHostValue("key", "k");
  setHostValue("big", std::string(600, 'x'));
  setHostValue("rpc", "r");
  const std::string run = hostValuesRun();
  EXPECT_EQ(run.substr(0, 11), "key=k&rpc=r");
  EXPECT_EQ(run.find('x'), std::string::npos);
  // Exactly full is still whole.
  clearHostValues();
  setHostValue("v", std::string(kHostValuesLength - 2, 'y'));
  EXPECT_EQ(hostValuesRun(), "v=" + std::string(kHostValuesLength - 2, 'y'));
}

TEST_F(HostValues, FillingWritesOverThePlaceholderOnlyAndKeepsThePageSize) {
  setHostValue("key", "abc");
  const std::string page = pageWith(placeholder());
  PackStore store;
  ASSERT_TRUE(store.loadPack(buildPack({{"index.html", bytesOf(page)}, {"other.html", bytesOf(page)}})));
  ASSERT_TRUE(fillHostValues(store));
  const ByteArray filled = store.memberData("index.html");
  EXPECT_EQ(filled.size(), page.size());
  EXPECT_EQ(std::string(filled.begin(), filled.end()), pageWith("key=abc" + std::string(kHostValuesLength - 7, ' ')));
  // Another member with the same placeholder is left alone.
  EXPECT_EQ(store.memberData("other.html"), bytesOf(page));
  // Once filled, the placeholder is gone: a second fill writes nothing.
  EXPECT_FALSE(fillHostValues(store));
}

TEST_F(HostValues, APageWithoutAnIntactPlaceholderIsNotWritten) {
  setHostValue("key", "abc");
  std::string shortRun = placeholder();
  shortRun.resize(kHostValuesLength - 1);  // the quote comes one byte early
  std::string changed = placeholder();
  changed[100] = 'x';  // something of the page's own inside the run
  const std::string cases[] = {
      "<html>no placeholder</html>",
      pageWith(shortRun),
      pageWith(changed),
      std::string("<meta content=\"") + kHostValuesMarker,  // cut off at the end of the member
  };
  for (const std::string& page : cases) {
    PackStore store;
    ASSERT_TRUE(store.loadPack(buildPack({{"index.html", bytesOf(page)}})));
    EXPECT_FALSE(fillHostValues(store)) << page.substr(0, 60);
    EXPECT_EQ(store.memberData("index.html"), bytesOf(page));
  }
  PackStore empty;
  EXPECT_FALSE(fillHostValues(empty));
}

TEST_F(HostValues, OverwritingAMemberStaysInsideIt) {
  PackStore store;
  ASSERT_TRUE(store.loadPack(buildPack({{"a", bytesOf("0123456789")}, {"b", bytesOf("abcdef")}})));
  const ByteArray three = bytesOf("XYZ");
  EXPECT_TRUE(store.overwriteMember("a", 7, three));
  EXPECT_FALSE(store.overwriteMember("a", 8, three));
  EXPECT_FALSE(store.overwriteMember("a", 11, {}));
  EXPECT_FALSE(store.overwriteMember("c", 0, three));
  EXPECT_EQ(store.memberData("a"), bytesOf("0123456XYZ"));
  EXPECT_EQ(store.memberData("b"), bytesOf("abcdef"));
}
