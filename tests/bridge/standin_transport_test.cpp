// The bridge over the engine stand-in: the page's navigation reaches the
// program's navigation callback, is cancelled, and the answer comes back
// through the view's runJS; a document that is not the program's page gets
// nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "tests/bridge/bridge_test_support.h"
#include "tests/standin/standin_client.h"
#include "webview/browser_view.h"

using namespace bridge;
using namespace bridgetest;

namespace {

// Converts UTF-8 to UTF-16 with two calls. Because the length is -1, the first call counts the
// terminator, so the string is sized one less and the second call's terminator lands on the
// string's own trailing null. For "中文" the size is 3 and the result holds 2 characters; a failed
// conversion (size 0) gives an empty string.
std::wstring wide(const std::string& utf8) {
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring result(size > 0 ? size - 1 : 0, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, result.data(), size);
  return result;
}

void pumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

class StandInTransport : public testing::Test {
 protected:
  // The order matters: the window, then the view on it, then a fresh bridge installed on that
  // view, then the page URL as the current document, and last a cleared call log so each test sees
  // only its own calls.
  void SetUp() override {
    ASSERT_TRUE(engine.loaded());
    module = GetModuleHandleW(L"node.dll");
    window = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(view.createOnWindow(window, false));
    resetBridge();
    installBridge(view);
    showDocument(kPageUrl);
    engine.clearCalls();
  }
  // Undoes SetUp in reverse and clears the bridge and the script sink, so no state carries over
  // into the next test.
  void TearDown() override {
    view.destroy();
    DestroyWindow(window);
    resetBridge();
    setScriptSink(nullptr);
  }
  void showDocument(const std::string& url) {
    auto setText = reinterpret_cast<void (*)(const char*, const void*, int)>(
        GetProcAddress(module, "standinSetTextResult"));
    setText("wkeGetURL", url.data(), static_cast<int>(url.size()));
  }
  // The page navigates; the navigation callback's answer (low byte).
  int navigate(const std::string& url) {
    auto go = reinterpret_cast<intptr_t (*)(intptr_t, const wchar_t*)>(GetProcAddress(module, "standinNavigate"));
    return static_cast<int>(go(view.getViewHandle(), wide(url).c_str()) & 0xFF);
  }
  // What the program sent to the page through runJS since the last look.
  std::vector<Json> sentToPage() {
    pumpMessages();
    std::vector<Json> result;
    // Each wkeRunJSW call's text is decoded from hex UTF-16 into the JSON the page would receive;
    // clearing the log afterwards makes each call report only new traffic.
    for (const StandInCall& call : engine.callsOf("wkeRunJSW")) result.push_back(receivedBy(fromHexUtf16(call.text)));
    engine.clearCalls();
    return result;
  }

  StandIn engine;
  HMODULE module = nullptr;
  HWND window = nullptr;
  BrowserView view;
};

}  // namespace

TEST_F(StandInTransport, APingIsCancelledAsANavigationAndAnsweredThroughRunJs) {
  // The reply must echo id 3 and hand back the non-ASCII args unchanged, so the text survives the
  // trip both ways.
  EXPECT_EQ(navigate(messageUrl(3, "ping", {{"text", "中文"}})), 0);
  const std::vector<Json> sent = sentToPage();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Json{{"reply", 3}, {"ok", true}, {"result", {{"text", "中文"}}}}));
}

TEST_F(StandInTransport, OrdinaryNavigationsGoOn) {
  EXPECT_EQ(navigate("https://example.org/"), 1);
  EXPECT_EQ(navigate("file:///index.html"), 1);
  EXPECT_TRUE(sentToPage().empty());
}

TEST_F(StandInTransport, AnotherDocumentWithTheRightKeyIsIgnored) {
  showDocument("https://example.org/index.html");
  // Even from a foreign document, a message navigation is cancelled but gets no reply; once the
  // page URL is back, a new id gets exactly one reply.
  EXPECT_EQ(navigate(messageUrl(4, "ping", {{"text", "x"}})), 0) << "the bridge's navigations never go on";
  EXPECT_TRUE(sentToPage().empty());
  showDocument(kPageUrl);
  EXPECT_EQ(navigate(messageUrl(5, "ping", {{"text", "x"}})), 0);
  EXPECT_EQ(sentToPage().size(), 1u);
}

TEST_F(StandInTransport, UnknownActionsAndBadArgumentsAreRefusedOverTheEngine) {
  // Both an unknown action and a 4000-character argument get a reply with ok false, in the order
  // they were sent, rather than no reply at all.
  navigate(messageUrl(6, "launch", {{"path", "C:\\Windows\\notepad.exe"}}));
  navigate(messageUrl(7, "ping", {{"text", std::string(4000, 'x')}}));
  const std::vector<Json> sent = sentToPage();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["reply"], 6);
  EXPECT_EQ(sent[0]["ok"], false);
  EXPECT_EQ(sent[1]["reply"], 7);
  EXPECT_EQ(sent[1]["ok"], false);
}

TEST_F(StandInTransport, EventsReachThePageOnceItIsReady) {
  // An event sent before the page says "ready" is held back; after the ready message it arrives as
  // the second of two runJS calls.
  sendToPage("newDownload", {{"uri", "magnet:?xt=urn:btih:abc"}});
  EXPECT_TRUE(sentToPage().empty());
  navigate(messageUrl(1, "ready"));
  const std::vector<Json> sent = sentToPage();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], (Json{{"event", "newDownload"}, {"data", {{"uri", "magnet:?xt=urn:btih:abc"}}}}));
}
