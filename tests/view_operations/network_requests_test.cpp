// Cookie visiting and URL requests: the adapters the view keeps for them,
// what the engine is handed, and when the adapters are released.
#include "tests/view_operations/operations_fixture.h"

#include <sstream>

namespace {

// Each routine below overwrites this with the words it was called with, so a test reads it right
// after the call it is checking.
std::vector<intptr_t> seenWords;

// Takes eight words, because the cookie visit test expects all eight words the engine passes to
// reach the routine; it returns 1.
intptr_t ENGINE_CALLBACK visitor(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g,
                                 intptr_t h) {
  seenWords = {a, b, c, d, e, f, g, h};
  return 1;
}
// Returns 55 so the test can tell that the request adapter hands the routine's result back to its
// caller.
intptr_t ENGINE_CALLBACK fiveWords(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
  seenWords = {a, b, c, d, e};
  return 55;
}
intptr_t ENGINE_CALLBACK fourWords(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  seenWords = {a, b, c, d};
  return 44;
}

// User-key names under which the view keeps one adapter per request routine, in the order of the
// block entries, so requestKeys() compares directly with lastBlock().
const char* const kRequestKeys[] = {"qvWillRedirectCallback", "qvDidReceiveResponseCallback",
                                    "qvDidReceiveDataCallback", "qvDidFailCallback", "qvDidFinishLoadingCallback"};

class RequestTest : public OperationsTest {
 protected:
  // Reads a user value the engine holds for this view; the tests take 0 to mean that no adapter is
  // stored under that name.
  intptr_t key(const char* name) const { return wkeGetUserKeyValue(handle, name); }
  std::vector<intptr_t> requestKeys() const {
    std::vector<intptr_t> values;
    for (const char* name : kRequestKeys) values.push_back(key(name));
    return values;
  }
  // The five entries of the block the last request handed the engine.
  std::vector<intptr_t> lastBlock() const {
    // Only the most recent wkeNetStartUrlRequest call counts; with no such call the result is
    // empty, and no test expects that.
    std::vector<StandInCall> calls = engine.callsOf("wkeNetStartUrlRequest");
    std::vector<intptr_t> entries;
    if (calls.empty()) return entries;
    std::istringstream text(calls.back().text);
    unsigned long long entry = 0;
    while (text >> std::hex >> entry) entries.push_back(static_cast<intptr_t>(entry));
    return entries;
  }
};

TEST_F(RequestTest, VisitingCookiesKeepsOneVisitorAdapterAndReleasesTheOldOne) {
  view.visitAllCookie(engineRoutine(&visitor), 9);
  const intptr_t first = key("qvCookieVisitorCallback");
  ASSERT_NE(first, 0);
  const StandInCall call = onlyCall("wkeVisitAllCookie");
  // The engine is given the handle, the parameter and then the adapter's address, not the caller's
  // routine.
  EXPECT_EQ(call.words, (std::vector<intptr_t>{handle, 9, first}));
  // The stand-in visits at once: all eight words reach the visitor.
  EXPECT_EQ(seenWords, (std::vector<intptr_t>{9, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77}));

  view.visitAllCookie(engineRoutine(&visitor));  // parameter omitted: 0
  const intptr_t second = key("qvCookieVisitorCallback");
  EXPECT_NE(second, 0);
  // Memory can be released and handed out again at the same address, so the release is checked
  // only when the new adapter lies elsewhere.
  if (second != first) {  // (its memory may be reused at once)
    EXPECT_TRUE(isReleasedMemory(first));
  }
  EXPECT_FALSE(isReleasedMemory(second));
  // The second word is the visit parameter, which defaults to 0.
  EXPECT_EQ(engine.callsOf("wkeVisitAllCookie").back().words[1], 0);

  view.unregisterAllCallbacks();
  EXPECT_EQ(key("qvCookieVisitorCallback"), 0);
  EXPECT_TRUE(isReleasedMemory(second));

  // The key was reset to 0 by unregisterAllCallbacks, so this visit only stores a fresh adapter
  // and releases nothing.
  view.visitAllCookie(engineRoutine(&visitor), 1);  // nothing left to release
  const intptr_t third = key("qvCookieVisitorCallback");
  EXPECT_NE(third, 0);
  EXPECT_FALSE(isReleasedMemory(third));
}

TEST_F(RequestTest, OnlyDidFinishLoadingGivesFourZeroEntriesAndOneAdapter) {
  engine.setResult("wkeNetStartUrlRequest", 77);
  const int result =
      view.netStartUrlRequest(0x5150, 0x22, nullptr, nullptr, nullptr, nullptr, engineRoutine(&fiveWords));
  engine.clearResult("wkeNetStartUrlRequest");
  EXPECT_EQ(result, 77);
  const StandInCall call = onlyCall("wkeNetStartUrlRequest");
  // The handle, both numbers and one further word; that last word is not checked here, and the
  // block's entries are read from the recorded text.
  ASSERT_EQ(call.words.size(), 4u);
  EXPECT_EQ(call.words[0], handle);
  EXPECT_EQ(call.words[1], 0x5150);
  EXPECT_EQ(call.words[2], 0x22);
  const intptr_t adapter = key("qvDidFinishLoadingCallback");
  ASSERT_NE(adapter, 0);
  // A null routine gives a zero entry and no stored key, so only the fifth slot holds an adapter.
  EXPECT_EQ(lastBlock(), (std::vector<intptr_t>{0, 0, 0, 0, adapter}));
  EXPECT_EQ(requestKeys(), (std::vector<intptr_t>{0, 0, 0, 0, adapter}));

  // The engine calls the adapter later with five words; they reach the routine.
  using Routine = intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
  const auto routine = reinterpret_cast<Routine>(texts.requestRoutine(4));
  ASSERT_EQ(reinterpret_cast<intptr_t>(routine), adapter);
  EXPECT_EQ(routine(1, 2, 3, 4, 5), 55);
  EXPECT_EQ(seenWords, (std::vector<intptr_t>{1, 2, 3, 4, 5}));
}

TEST_F(RequestTest, ASecondRequestReleasesEveryAdapterOfTheFirst) {
  view.netStartUrlRequest(1, 0, engineRoutine(&fiveWords), engineRoutine(&fourWords), engineRoutine(&fiveWords),
                          engineRoutine(&fourWords), engineRoutine(&fiveWords));
  const std::vector<intptr_t> first = requestKeys();
  EXPECT_EQ(lastBlock(), first);
  for (intptr_t adapter : first) {
    ASSERT_NE(adapter, 0);
    EXPECT_FALSE(isReleasedMemory(adapter));
  }

  // The routines not given default to null, so only the second slot gets an adapter.
  view.netStartUrlRequest(2, 0, nullptr, engineRoutine(&fourWords));
  const std::vector<intptr_t> second = requestKeys();
  // (The new adapter may take the place of an old one.)
  for (intptr_t adapter : first)
    if (adapter != second[1]) {
      EXPECT_TRUE(isReleasedMemory(adapter));
    }
  EXPECT_EQ(second[0], 0);
  EXPECT_NE(second[1], 0);
  EXPECT_EQ((std::vector<intptr_t>(second.begin() + 2, second.end())), (std::vector<intptr_t>{0, 0, 0}));
  EXPECT_EQ(lastBlock(), second);

  // unregisterAllCallbacks leaves the request's adapters alone.
  view.unregisterAllCallbacks();
  // The request keys and their adapters survive; only the cookie visitor adapter is affected by
  // unregisterAllCallbacks.
  EXPECT_EQ(requestKeys(), second);
  EXPECT_FALSE(isReleasedMemory(second[1]));
}

TEST_F(RequestTest, NoRoutinesGiveABlockOfZeros) {
  view.netStartUrlRequest(3);
  EXPECT_EQ(lastBlock(), (std::vector<intptr_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(requestKeys(), (std::vector<intptr_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(onlyCall("wkeNetStartUrlRequest").words[2], 0);  // parameter omitted
}

}  // namespace
