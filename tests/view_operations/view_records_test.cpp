// The records the view builds for one engine call: the proxy description and
// the dragged files with their two points.
#include "tests/view_operations/operations_fixture.h"

namespace {

struct ProxyRecord {
  std::vector<uint8_t> bytes;
  intptr_t address = 0;
  std::string block;  // the heap block's size during the call
};

// Takes the newest wkeSetViewProxy call and splits its text at '|': the hex before it becomes the
// bytes, the rest is the heap note, and words[1] is the record's address. With no call it returns
// an empty record, so the size assertion that follows fails.
ProxyRecord lastProxy(const StandIn& engine) {
  std::vector<StandInCall> calls = engine.callsOf("wkeSetViewProxy");
  if (calls.empty()) return {};
  const std::string& text = calls.back().text;
  const size_t bar = text.find('|');
  return {fromHex(text.substr(0, bar)), calls.back().words[1], text.substr(bar + 1)};
}

// Has no bounds check: callers assert the 208-byte size first, and every offset plus size stays
// within it.
std::string field(const ProxyRecord& record, size_t offset, size_t size) {
  return std::string(record.bytes.begin() + offset, record.bytes.begin() + offset + size);
}

TEST_F(OperationsTest, ProxyRecordFieldsAreCutAtTheirLimitsAndTheRecordIsFreedAfterTheCall) {
  struct Case {
    const char* name;
    AnsiText host, user, password;
    std::string storedHost, storedUser, storedPassword;  // UTF-8 as stored
  };
  const std::string host99(99, 'h'), user49(49, 'u'), password49(49, 'p');
  // "a" and forty 中: 121 bytes of UTF-8, cut inside a character.
  AnsiText chineseHost = "a";
  std::string chineseHostUtf8 = "a";
  for (int i = 0; i < 40; ++i) {
    chineseHost += "\xD6\xD0";
    chineseHostUtf8 += "\xE4\xB8\xAD";
  }
  // The 208 bytes are laid out as 4 (type) + 100 (host) + 2 (port) + 50 (user) + 50 (password) + 2
  // (trailing zeros). A text field therefore holds at most 99 bytes plus a zero and a name field
  // at most 49. For the Chinese host, 1 + 40×3 = 121 bytes are cut to 99: the "a", 32 whole
  // characters (96 bytes) and 2 bytes of the 33rd.
  const Case cases[] = {
      {"99-byte host, 49-byte user and password stored whole", host99, user49, password49, host99, user49, password49},
      {"100-byte fields cut", host99 + "x", user49 + "x", password49 + "x", host99, user49, password49},
      {"long fields cut", std::string(300, 'h'), std::string(80, 'u'), std::string(50, 'p'), host99, user49,
       password49},
      {"Chinese converted to UTF-8, then cut by bytes", chineseHost, "\xD6\xD0", "", chineseHostUtf8.substr(0, 99),
       "\xE4\xB8\xAD", ""},
      {"empty fields", "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    engine.clearCalls();
    view.setViewProxy(2, c.host, 8080, c.user, c.password);
    const ProxyRecord record = lastProxy(engine);
    ASSERT_EQ(record.bytes.size(), 208u) << c.name;
    const std::string host = field(record, 4, 100), user = field(record, 106, 50), password = field(record, 156, 50);
    // Each field is the stored text followed by zeros up to its full width, so nothing stale is
    // left after a shorter value.
    EXPECT_EQ(host, c.storedHost + std::string(100 - c.storedHost.size(), '\0')) << c.name;
    EXPECT_EQ(user, c.storedUser + std::string(50 - c.storedUser.size(), '\0')) << c.name;
    EXPECT_EQ(password, c.storedPassword + std::string(50 - c.storedPassword.size(), '\0')) << c.name;
    EXPECT_EQ(field(record, 0, 4), std::string("\x02\0\0\0", 4)) << c.name;
    // The port is stored little-endian: 8080 is 0x1F90, so 0x90 comes first.
    EXPECT_EQ(field(record, 104, 2), std::string("\x90\x1F", 2)) << c.name;  // 8080
    EXPECT_EQ(field(record, 206, 2), std::string(2, '\0')) << c.name;
    EXPECT_EQ(record.block, "block=208") << c.name;  // a process-heap block during the call
    // The address no longer validates as a heap block once the call has returned, so the record
    // was freed after the engine used it.
    EXPECT_FALSE(HeapValidate(GetProcessHeap(), 0, reinterpret_cast<void*>(record.address))) << c.name;
  }
}

TEST_F(OperationsTest, ProxyTypeAndPortKeepTheirLowBits) {
  // Only the low bits survive. A type of -1 fills all four bytes with 0xFF. A port of 65536 + 80 =
  // 0x10050 keeps its low 16 bits, 0x0050 = 80.
  view.setViewProxy(-1, "h", 65536 + 80);  // user and password omitted
  ProxyRecord record = lastProxy(engine);
  ASSERT_EQ(record.bytes.size(), 208u);
  EXPECT_EQ(field(record, 0, 4), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(field(record, 104, 2), std::string("\x50\0", 2));  // 80
  // With user and password omitted, everything from offset 106 to the end is zero.
  EXPECT_EQ(field(record, 106, 102), std::string(102, '\0'));
}

TEST_F(OperationsTest, DragFilesBecomeEngineStringsWithTheTwoPoints) {
  view.setDragFiles(1, -2, 30, 40, {"a\\\xD6\xD0.txt", "b"});
  const std::vector<StandInCall> strings = engine.callsOf("wkeCreateStringW");
  ASSERT_EQ(strings.size(), 2u);
  // UTF-16 without the zero unit, and its length in bytes.
  EXPECT_EQ(strings[0].text, hexOf(std::string("a\0\\\0\x2D\x4E.\0t\0x\0t\0", 14)));
  EXPECT_EQ(strings[0].words[1], 14);
  EXPECT_EQ(strings[1].text, hexOf(std::string("b\0", 2)));
  EXPECT_EQ(strings[1].words[1], 2);
  const StandInCall drag = onlyCall("wkeSetDragFiles");
  ASSERT_EQ(drag.words.size(), 5u);
  EXPECT_EQ(drag.words[0], handle);
  EXPECT_EQ(drag.words[4], 2);
  EXPECT_EQ(drag.text, "1,-2 30,40|a\\\xE4\xB8\xAD.txt|b");
  // wkeSetDragFiles comes after every string is made.
  EXPECT_EQ(engine.names({"wkeGetUserKeyValue"}),
            (std::vector<std::string>{"wkeCreateStringW", "wkeCreateStringW", "wkeSetDragFiles"}));
}

TEST_F(OperationsTest, DragFilesWithNoFilesMakeNoStringAndPassCountZero) {
  view.setDragFiles(5, 6, 7, 8, {});
  EXPECT_TRUE(engine.callsOf("wkeCreateStringW").empty());
  const StandInCall drag = onlyCall("wkeSetDragFiles");
  ASSERT_EQ(drag.words.size(), 5u);
  EXPECT_EQ(drag.words[4], 0);
  // With no files the text has only the points and no '|'.
  EXPECT_EQ(drag.text, "5,6 7,8");
}

}  // namespace
