// The protocol's messages as the engine reads and writes them.
#include "cdp_engine/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text mixes spaces around a colon, an array of objects, a null, a boolean and an exponent
// number, as protocol messages can.
TEST(Json, ReadsWhatTheProtocolSends) {
  cdp::Json message;
  ASSERT_TRUE(cdp::parseJson(
      R"({"id":7,"result":{"targetInfos":[{"type":"page","url":"file:///index.html"}],"ok":true,"none":null,)"
      R"("n":-1.5e2}, "sessionId" : "AB12"})",
      message));
  // integer() reads the number as a whole number.
  EXPECT_EQ(message["id"].integer(), 7);
  EXPECT_EQ(message["sessionId"].text, "AB12");
  const cdp::Json& result = message["result"];
  ASSERT_EQ(result["targetInfos"].items.size(), 1u);
  EXPECT_EQ(result["targetInfos"].items[0]["url"].text, "file:///index.html");
  EXPECT_TRUE(result["ok"].boolean);
  EXPECT_TRUE(result["none"].isNull());
  EXPECT_TRUE(result.has("none"));
  // "-1.5e2" is read as -150.
  EXPECT_EQ(result["n"].number, -150);
  // What is not there reads as null, at any depth.
  EXPECT_TRUE(message["error"]["message"].isNull());
  // has() tells a key that is present with null apart from a key that is absent.
  EXPECT_FALSE(message.has("error"));
}

TEST(Json, StringEscapesToUtf8) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u4e2d\u6587")", "中文"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {R"("中文 as is")", "中文 as is"},
  };
  for (const auto& [text, expected] : cases) {
    cdp::Json value;
    ASSERT_TRUE(cdp::parseJson(text, value)) << text;
    EXPECT_EQ(value.text, expected) << text;
  }
}

TEST(Json, MalformedTextIsRefused) {
  for (const char* text : {"", "{", R"({"a":1,})", R"({"a" 1})", R"(["a")", R"("\x")", R"("\u12")", "tru", "{} {}",
                           R"({"a":1}x)", "nul"}) {
    cdp::Json value;
    EXPECT_FALSE(cdp::parseJson(text, value)) << text;
  }
  // Nesting deeper than any message is refused instead of exhausting the stack.
  cdp::Json deep;
  // 100000 nested arrays must be refused.
  EXPECT_FALSE(cdp::parseJson(std::string(100000, '[') + std::string(100000, ']'), deep));
}

TEST(Json, QuotingRoundTrips) {
  // quoteJson must escape newline, tab and the control byte \x01 so the quoted text holds no raw
  // newline, and the quoted text must parse back to the original.
  for (const std::string text : {"", "plain", "a\"b\\c", "line\nbreak\ttab\x01", "中文"}) {
    const std::string quoted = cdp::quoteJson(text);
    EXPECT_EQ(quoted.find('\n'), std::string::npos) << quoted;
    cdp::Json value;
    ASSERT_TRUE(cdp::parseJson(quoted, value)) << quoted;
    EXPECT_EQ(value.text, text);
  }
}

}  // namespace
