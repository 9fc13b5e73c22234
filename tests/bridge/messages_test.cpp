// The bridge's messages without an engine: which navigations are taken, how
// they are answered, and events held until the page is ready.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "tests/bridge/bridge_test_support.h"

using namespace bridge;
using namespace bridgetest;

namespace {

// Each test starts from a reset bridge, and every script the program would run in the page is
// collected in `scripts` instead of reaching an engine.
class Messages : public testing::Test {
 protected:
  void SetUp() override {
    resetBridge();
    setScriptSink([this](const std::string& script) { scripts.push_back(script); });
  }
  // The sink is cleared because it captures `this`, which must not be called once the fixture is
  // gone.
  void TearDown() override {
    resetBridge();
    setScriptSink(nullptr);
  }
  // The page's messages as the program answered them, in order.
  std::vector<Json> answers() {
    // acceptNavigation only queues a message; this call handles the queue and produces the
    // scripts. Clearing `scripts` afterwards makes each call return only the new answers.
    handlePendingMessages();
    std::vector<Json> result;
    for (const std::string& script : scripts) result.push_back(receivedBy(script));
    scripts.clear();
    return result;
  }
  std::vector<std::string> scripts;
};

}  // namespace

// The key must be 32 lowercase hex digits and must not change between calls.
TEST_F(Messages, TheKeyIsThirtyTwoHexDigitsAndTheSameAllRunLong) {
  const std::string key = bridgeKey();
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(bridgeKey(), key);
  EXPECT_NE(key, std::string(32, '0'));
}

TEST_F(Messages, APingIsAnsweredWithItsIdAndText) {
  // The text mixes a double quote, '<', an apostrophe and '&' with Chinese, and it must come back
  // unchanged through URL encoding, JSON and the script.
  EXPECT_TRUE(acceptNavigation(messageUrl(7, "ping", {{"text", "你好 \"<'&"}}), kPageUrl));
  const std::vector<Json> got = answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Json{{"reply", 7}, {"ok", true}, {"result", {{"text", "你好 \"<'&"}}}}));
}

TEST_F(Messages, ScriptsToThePageAreAsciiWhateverTheText) {
  ASSERT_TRUE(acceptNavigation(messageUrl(1, "ping", {{"text", "中文\xE2\x80\xA8"}}), kPageUrl));
  handlePendingMessages();
  ASSERT_EQ(scripts.size(), 1u);
  for (char c : scripts[0]) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << scripts[0];
  EXPECT_NE(scripts[0].find("\\u4e2d\\u6587\\u2028"), std::string::npos) << scripts[0];
}

TEST_F(Messages, NavigationsOutsideTheBridgeGoOn) {
  // A misspelled scheme, the scheme inside another URL's path, and the empty URL all return false,
  // so the navigation goes on.
  for (const std::string url : {"file:///index.html", "https://example.org/larkspan:x", "about:blank", "larkspa:x", ""})
    EXPECT_FALSE(acceptNavigation(url, kPageUrl)) << url;
  // substr(9) drops the nine characters of "larkspan:", so this shows that the scheme matches in
  // any case.
  EXPECT_TRUE(acceptNavigation("LARKSPAN:" + messageUrl(1, "ping", {{"text", "x"}}).substr(9), kPageUrl));
  EXPECT_EQ(answers().size(), 1u);
}

TEST_F(Messages, MessagesThatAreNotThePagesAreCancelledAndNeverAnswered) {
  const std::string good = messageUrl(1, "ping", {{"text", "x"}});
  std::string otherKey = bridgeKey();
  // This makes a key that differs in one character but is still 32 hex digits.
  otherKey[0] = otherKey[0] == 'a' ? 'b' : 'a';
  struct Case {
    const char* what;
    std::string url;
    std::string document;
  };
  // Each case fails one of the checks on the document, key, id, JSON, escapes or size. A case
  // still returns true, because a "larkspan:" URL is always cancelled, but it gets no answer.
  const Case cases[] = {
      {"another document", good, "https://example.org/"},
      {"the page's name elsewhere", good, "file:///C:/x/index.html"},
      {"no document", good, ""},
      {"a wrong key", messageUrl(1, "ping", {{"text", "x"}}, otherKey), kPageUrl},
      {"an empty key", messageUrl(1, "ping", {{"text", "x"}}, ""), kPageUrl},
      {"the key's prefix", messageUrl(1, "ping", {{"text", "x"}}, bridgeKey().substr(0, 31)), kPageUrl},
      {"a key that is a number", messageUrl(Json{{"key", 1}, {"id", 1}, {"action", "ping"}}), kPageUrl},
      {"no key", messageUrl(Json{{"id", 1}, {"action", "ping"}}), kPageUrl},
      {"no id", messageUrl(Json{{"key", bridgeKey()}, {"action", "ping"}}), kPageUrl},
      {"a negative id", messageUrl(Json{{"key", bridgeKey()}, {"id", -1}, {"action", "ping"}}), kPageUrl},
      {"a fractional id", messageUrl(Json{{"key", bridgeKey()}, {"id", 1.5}, {"action", "ping"}}), kPageUrl},
      {"an id past 2^53", messageUrl(Json{{"key", bridgeKey()}, {"id", (1ULL << 53) + 1}, {"action", "ping"}}),
       kPageUrl},
      {"a text id", messageUrl(Json{{"key", bridgeKey()}, {"id", "1"}, {"action", "ping"}}), kPageUrl},
      {"not JSON", "larkspan:" + encodeComponent("{key:1"), kPageUrl},
      {"a JSON array", "larkspan:" + encodeComponent("[1,2]"), kPageUrl},
      {"a broken escape", good + "%4", kPageUrl},
      {"a bad escape", "larkspan:%ZZ" + good.substr(9), kPageUrl},
      {"too long", messageUrl(1, "ping", {{"text", std::string(kMaxMessageBytes, 'x')}}), kPageUrl},
  };
  // answers() also clears the scripts, so each case is judged on its own output.
  for (const Case& c : cases) {
    EXPECT_TRUE(acceptNavigation(c.url, c.document)) << c.what << ": a bridge navigation must never go on";
    EXPECT_TRUE(answers().empty()) << c.what;
  }
}

// These messages pass the key and id checks, so the program knows whom to answer: reply set to the
// id, ok set to false, and a text error.
TEST_F(Messages, BadActionsAndArgumentsGetAClearRefusal) {
  struct Case {
    const char* what;
    Json message;
  };
  const Json key = bridgeKey();
  const Case cases[] = {
      {"unknown action", {{"key", key}, {"id", 1}, {"action", "format"}, {"args", Json::object()}}},
      {"no action", {{"key", key}, {"id", 2}, {"args", Json::object()}}},
      {"action not a text", {{"key", key}, {"id", 3}, {"action", 5}}},
      {"action with odd characters", {{"key", key}, {"id", 4}, {"action", "pi ng"}}},
      {"args not an object", {{"key", key}, {"id", 5}, {"action", "ping"}, {"args", "x"}}},
      {"args without text", {{"key", key}, {"id", 6}, {"action", "ping"}, {"args", Json::object()}}},
      {"text of the wrong kind", {{"key", key}, {"id", 7}, {"action", "ping"}, {"args", {{"text", 12}}}}},
      {"a huge text", {{"key", key}, {"id", 8}, {"action", "ping"}, {"args", {{"text", std::string(5000, 'x')}}}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(acceptNavigation(messageUrl(c.message), kPageUrl)) << c.what;
    const std::vector<Json> got = answers();
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0]["reply"], c.message["id"]) << c.what;
    EXPECT_EQ(got[0]["ok"], false) << c.what;
    ASSERT_TRUE(got[0]["error"].is_string()) << c.what;
    const std::string error = got[0]["error"];
    EXPECT_FALSE(error.empty()) << c.what;
    // A first byte of 0x80 or above is a UTF-8 lead byte, so the error does not begin with ASCII.
    EXPECT_GE(static_cast<unsigned char>(error[0]), 0x80) << c.what << ": the refusal is Chinese text, " << error;
  }
}

TEST_F(Messages, MessagesAreHandledInTheOrderTheyCame) {
  std::vector<std::string> seen;
  // The handler records the order of calls and answers each one with a plain success.
  registerBridgeAction("note", [&](const Json& args) {
    seen.push_back(args.value("n", ""));
    return BridgeAnswer::success();
  });
  // All three use id 9; ids need not differ for each message to be handled and answered.
  for (const char* n : {"1", "2", "3"}) ASSERT_TRUE(acceptNavigation(messageUrl(9, "note", {{"n", n}}), kPageUrl));
  EXPECT_TRUE(seen.empty()) << "handled inside the engine's callback";
  EXPECT_EQ(answers().size(), 3u);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
}

// Handling the queue from inside a handler must not start the next queued message; that message
// waits until the outer handler returns.
TEST_F(Messages, AHandlerThatRunsAMessageLoopDoesNotRunTheNextMessageInsideIt) {
  std::vector<std::string> seen;
  registerBridgeAction("slow", [&](const Json&) {
    seen.push_back("slow begins");
    handlePendingMessages();  // as a message box's loop would, through the bridge's window
    seen.push_back("slow ends");
    return BridgeAnswer::success();
  });
  registerBridgeAction("quick", [&](const Json&) {
    seen.push_back("quick");
    return BridgeAnswer::success();
  });
  ASSERT_TRUE(acceptNavigation(messageUrl(1, "slow"), kPageUrl));
  ASSERT_TRUE(acceptNavigation(messageUrl(2, "quick"), kPageUrl));
  const std::vector<Json> got = answers();
  // "quick" after "slow ends" shows that the nested handlePendingMessages did not dispatch it.
  EXPECT_EQ(seen, (std::vector<std::string>{"slow begins", "slow ends", "quick"}));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["reply"], 1);
  EXPECT_EQ(got[1]["reply"], 2);
}

// Events sent before the page is ready are held rather than scripted. The "ready" message is
// answered first, with a null result, and then the held events go out in the order they were sent.
TEST_F(Messages, EventsWaitUntilThePageIsReadyThenComeInOrder) {
  sendToPage("newDownload", {{"uri", "magnet:?xt=urn:btih:1"}});
  sendToPage("engineState", {{"state", "restarting"}});
  EXPECT_TRUE(scripts.empty());
  EXPECT_FALSE(pageReady());
  ASSERT_TRUE(acceptNavigation(messageUrl(1, "ready"), kPageUrl));
  const std::vector<Json> got = answers();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Json{{"reply", 1}, {"ok", true}, {"result", nullptr}}));
  EXPECT_EQ(got[1], (Json{{"event", "newDownload"}, {"data", {{"uri", "magnet:?xt=urn:btih:1"}}}}));
  EXPECT_EQ(got[2]["event"], "engineState");
  EXPECT_TRUE(pageReady());
  // Once the page is ready, sendToPage scripts at once, without handlePendingMessages.
  sendToPage("status", Json::object());
  ASSERT_EQ(scripts.size(), 1u) << "a ready page gets events at once";
}
