// What the plain view operations hand the engine, and what they make of its
// answers: one table of arguments, one of results.
#include <climits>
#include <functional>

#include "tests/view_operations/operations_fixture.h"

namespace {

// A table word equal to this is checked only as nonzero, since the real address of converted text
// cannot be known in advance.
constexpr intptr_t kAddress = INTPTR_MIN;  // any address but null
// Used by setFocus and killFocus, whose recorded text the loop does not compare.
const std::string kAnyText = "(any)";      // what the stand-in notes there is not ours to check

// Operations taking AnsiText without a Utf8 or W suffix are given kGbk; the tables expect it to
// reach the engine as kUtf8 or kWide, and text results to come back as kGbk.
const AnsiText kGbk = "\xD6\xD0";          // 中 in code page 936
const std::string kUtf8 = "\xE4\xB8\xAD";  // 中 in UTF-8
const std::u16string kWide = u"\u4E2D";    // 中 in UTF-16

// On Windows' little-endian layout, u"x" gives the four bytes 78 00 00 00: each unit low byte
// first, then two zero bytes.
ByteArray wideArray(const std::u16string& text) {  // with its zero unit, as callers give it
  const auto* data = reinterpret_cast<const uint8_t*>(text.c_str());
  return ByteArray(data, data + (text.size() + 1) * 2);
}

// One row: the operation name used in failure messages, the call made on the view, the engine
// function expected, its words after the handle, and the recorded text.
struct Passed {
  const char* operation;
  std::function<void(BrowserView&)> call;
  const char* function;
  std::vector<intptr_t> words;  // after the view handle
  std::string text;             // as the stand-in records text arguments
};

using V = BrowserView;

// Rows are grouped by how arguments travel: text converted to UTF-8 or kept, text converted to
// UTF-16 or passed as bytes (an empty array gives a null address, recorded as "null"), data with a
// length, booleans as 0 or 1, integers, handles and float bits, and the handle alone.
const Passed kPassed[] = {
    // text, text->8
    {"setDebugConfig",
     [](V& v) { v.setDebugConfig("name", kGbk); },
     "wkeSetDebugConfig",
     {kAddress, kAddress},
     hexNarrow("name") + "|" + hexNarrow(kUtf8)},
    {"setDebugConfigUtf8",
     [](V& v) { v.setDebugConfigUtf8("name", kUtf8); },
     "wkeSetDebugConfig",
     {kAddress, kAddress},
     hexNarrow("name") + "|" + hexNarrow(kUtf8)},
    {"setName", [](V& v) { v.setName(kGbk); }, "wkeSetName", {kAddress}, hexNarrow(kGbk)},
    {"loadHtmlWithBaseUrl",
     [](V& v) { v.loadHtmlWithBaseUrl(kGbk, "http://a/"); },
     "wkeLoadHtmlWithBaseUrl",
     {kAddress, kAddress},
     hexNarrow(kUtf8) + "|" + hexNarrow("http://a/")},
    {"loadHtmlWithBaseUrlUtf8",
     [](V& v) { v.loadHtmlWithBaseUrlUtf8(kGbk, ""); },
     "wkeLoadHtmlWithBaseUrl",
     {kAddress, kAddress},
     hexNarrow(kGbk) + "|" + hexNarrow("")},
    {"setCookie",
     [](V& v) { v.setCookie("http://a/", "k=v"); },
     "wkeSetCookie",
     {kAddress, kAddress},
     hexNarrow("http://a/") + "|" + hexNarrow("k=v")},
    {"setViewNetInterface",
     [](V& v) { v.setViewNetInterface("eth0"); },
     "wkeSetViewNetInterface",
     {kAddress},
     hexNarrow("eth0")},
    {"runJSUtf8", [](V& v) { v.runJSUtf8(kUtf8); }, "wkeRunJS", {kAddress}, hexNarrow(kUtf8)},
    {"runJsByFrame",
     [](V& v) { v.runJsByFrame(7, kGbk, true); },
     "wkeRunJsByFrame",
     {7, kAddress, 1},
     hexNarrow(kUtf8)},
    {"runJsByFrameUtf8 (flag omitted)",
     [](V& v) { v.runJsByFrameUtf8(7, kUtf8); },
     "wkeRunJsByFrame",
     {7, kAddress, 0},
     hexNarrow(kUtf8)},
    {"insertCSSByFrame",
     [](V& v) { v.insertCSSByFrame(9, kGbk); },
     "wkeInsertCSSByFrame",
     {9, kAddress},
     hexNarrow(kUtf8)},
    {"setDeviceParameter (int and float omitted)",
     [](V& v) { v.setDeviceParameter("navigator.platform", "Linux"); },
     "wkeSetDeviceParameter",
     {kAddress, kAddress, 0, 0},
     "navigator.platform=Linux"},
    {"setDeviceParameter",
     [](V& v) { v.setDeviceParameter("p", "", -3, 1.5f); },
     "wkeSetDeviceParameter",
     {kAddress, kAddress, -3, 0x3FC00000},
     "p="},
    // text->W and W bytes (null when empty)
    {"setUserAgent", [](V& v) { v.setUserAgent(kGbk); }, "wkeSetUserAgentW", {kAddress}, hexWide(kWide)},
    {"setUserAgentW", [](V& v) { v.setUserAgentW(wideArray(kWide)); }, "wkeSetUserAgentW", {kAddress}, hexWide(kWide)},
    {"setUserAgentW of nothing", [](V& v) { v.setUserAgentW({}); }, "wkeSetUserAgentW", {0}, "null"},
    {"setUserAgent of the empty text", [](V& v) { v.setUserAgent(""); }, "wkeSetUserAgentW", {kAddress}, hexWide(u"")},
    {"load", [](V& v) { v.load(kGbk); }, "wkeLoadW", {kAddress}, hexWide(kWide)},
    {"loadW", [](V& v) { v.loadW({}); }, "wkeLoadW", {0}, "null"},
    {"loadURL", [](V& v) { v.loadURL("http://a/" + kGbk); }, "wkeLoadURLW", {kAddress}, hexWide(u"http://a/\u4E2D")},
    {"loadURLW", [](V& v) { v.loadURLW(wideArray(u"x")); }, "wkeLoadURLW", {kAddress}, hexWide(u"x")},
    {"loadHTML", [](V& v) { v.loadHTML(kGbk); }, "wkeLoadHTMLW", {kAddress}, hexWide(kWide)},
    {"loadHTMLW", [](V& v) { v.loadHTMLW({}); }, "wkeLoadHTMLW", {0}, "null"},
    {"loadFile", [](V& v) { v.loadFile("file:\\\\index.html"); }, "wkeLoadFileW", {kAddress}, "file:\\\\index.html"},
    {"setCookieJarPath", [](V& v) { v.setCookieJarPath(kGbk); }, "wkeSetCookieJarPath", {kAddress}, hexWide(kWide)},
    {"setCookieJarPathW", [](V& v) { v.setCookieJarPathW({}); }, "wkeSetCookieJarPath", {0}, "null"},
    {"setCookieJarFullPath",
     [](V& v) { v.setCookieJarFullPath(kGbk); },
     "wkeSetCookieJarFullPath",
     {kAddress},
     hexWide(kWide)},
    {"setCookieJarFullPathW",
     [](V& v) { v.setCookieJarFullPathW(wideArray(kWide)); },
     "wkeSetCookieJarFullPath",
     {kAddress},
     hexWide(kWide)},
    {"setLocalStorageFullPath",
     [](V& v) { v.setLocalStorageFullPath(kGbk); },
     "wkeSetLocalStorageFullPath",
     {kAddress},
     hexWide(kWide)},
    {"setLocalStorageFullPathW",
     [](V& v) { v.setLocalStorageFullPathW({}); },
     "wkeSetLocalStorageFullPath",
     {0},
     "null"},
    {"runJS", [](V& v) { v.runJS(kGbk); }, "wkeRunJSW", {kAddress}, hexWide(kWide)},
    {"runJSW", [](V& v) { v.runJSW({}); }, "wkeRunJSW", {0}, "null"},
    {"addPluginDirectory",
     [](V& v) { v.addPluginDirectory(kGbk); },
     "wkeAddPluginDirectory",
     {kAddress},
     hexWide(kWide)},
    {"addPluginDirectoryW", [](V& v) { v.addPluginDirectoryW({}); }, "wkeAddPluginDirectory", {0}, "null"},
    // the data's length follows its address; no data passes null and 0
    {"postURL",
     [](V& v) {
       // The data holds a zero byte, so the recorded "010003" and the length word 3 show that all
       // three bytes pass and nothing stops at the zero.
       v.postURL(kGbk, {1, 0, 3});
     },
     "wkePostURLW",
     {kAddress, kAddress, 3},
     hexWide(kWide) + "|010003"},
    {"postURLW of no data",
     [](V& v) { v.postURLW(wideArray(u"x"), {}); },
     "wkePostURLW",
     {kAddress, 0, 0},
     hexWide(u"x") + "|null"},
    // bool 0/1
    {"setNavigationToNewWindowEnable",
     [](V& v) { v.setNavigationToNewWindowEnable(false); },
     "wkeSetNavigationToNewWindowEnable",
     {0},
     ""},
    {"setMouseEnabled", [](V& v) { v.setMouseEnabled(true); }, "wkeSetMouseEnabled", {1}, ""},
    {"setTouchEnabled", [](V& v) { v.setTouchEnabled(true); }, "wkeSetTouchEnabled", {1}, ""},
    {"setNpapiPluginsEnabled", [](V& v) { v.setNpapiPluginsEnabled(false); }, "wkeSetNpapiPluginsEnabled", {0}, ""},
    {"setHeadlessEnabled", [](V& v) { v.setHeadlessEnabled(true); }, "wkeSetHeadlessEnabled", {1}, ""},
    {"setDragEnable", [](V& v) { v.setDragEnable(true); }, "wkeSetDragEnable", {1}, ""},
    {"setDragDropEnable", [](V& v) { v.setDragDropEnable(false); }, "wkeSetDragDropEnable", {0}, ""},
    {"setMemoryCacheEnable", [](V& v) { v.setMemoryCacheEnable(true); }, "wkeSetMemoryCacheEnable", {1}, ""},
    {"setCookieEnabled", [](V& v) { v.setCookieEnabled(true); }, "wkeSetCookieEnabled", {1}, ""},
    {"setEditable", [](V& v) { v.setEditable(true); }, "wkeSetEditable", {1}, ""},
    {"setCspCheckEnable", [](V& v) { v.setCspCheckEnable(false); }, "wkeSetCspCheckEnable", {0}, ""},
    // int, handles and float bits
    {"gc", [](V& v) { v.gc(-1); }, "wkeGC", {-1}, ""},
    {"setResourceGc", [](V& v) { v.setResourceGc(20); }, "wkeSetResourceGc", {20}, ""},
    {"performCookieCommand", [](V& v) { v.performCookieCommand(3); }, "wkePerformCookieCommand", {3}, ""},
    {"webFrameGetMainWorldScriptContext",
     [](V& v) { v.webFrameGetMainWorldScriptContext(5, 6); },
     "wkeWebFrameGetMainWorldScriptContext",
     {5, 6},
     ""},
    {"isMainFrame", [](V& v) { v.isMainFrame(9); }, "wkeIsMainFrame", {9}, ""},
    {"isWebRemoteFrame", [](V& v) { v.isWebRemoteFrame(9); }, "wkeIsWebRemoteFrame", {9}, ""},
    {"getGlobalExecByFrame", [](V& v) { v.getGlobalExecByFrame(9); }, "wkeGetGlobalExecByFrame", {9}, ""},
    {"getFrameUrl", [](V& v) { v.getFrameUrl(9); }, "wkeGetFrameUrl", {9}, ""},
    {"setMediaVolume", [](V& v) { v.setMediaVolume(0.5f); }, "wkeSetMediaVolume", {0x3F000000}, ""},
    {"setZoomFactor",
     [](V& v) { v.setZoomFactor(-1.25f); },
     "wkeSetZoomFactor",
     {static_cast<intptr_t>(0xBFA00000u)},
     ""},
    // the view alone
    {"sleep", [](V& v) { v.sleep(); }, "wkeSleep", {}, ""},
    {"wake", [](V& v) { v.wake(); }, "wkeWake", {}, ""},
    {"stopLoading", [](V& v) { v.stopLoading(); }, "wkeStopLoading", {}, ""},
    {"reload", [](V& v) { v.reload(); }, "wkeReload", {}, ""},
    {"editorSelectAll", [](V& v) { v.editorSelectAll(); }, "wkeEditorSelectAll", {}, ""},
    {"editorUnSelect", [](V& v) { v.editorUnSelect(); }, "wkeEditorUnSelect", {}, ""},
    {"editorCopy", [](V& v) { v.editorCopy(); }, "wkeEditorCopy", {}, ""},
    {"editorCut", [](V& v) { v.editorCut(); }, "wkeEditorCut", {}, ""},
    {"editorPaste", [](V& v) { v.editorPaste(); }, "wkeEditorPaste", {}, ""},
    {"editorDelete", [](V& v) { v.editorDelete(); }, "wkeEditorDelete", {}, ""},
    {"editorUndo", [](V& v) { v.editorUndo(); }, "wkeEditorUndo", {}, ""},
    {"editorRedo", [](V& v) { v.editorRedo(); }, "wkeEditorRedo", {}, ""},
    {"setFocus", [](V& v) { v.setFocus(); }, "wkeSetFocus", {}, kAnyText},
    {"killFocus", [](V& v) { v.killFocus(); }, "wkeKillFocus", {}, kAnyText},
};

// Calls are cleared before every row, so the one recorded call belongs to that row alone.
TEST_F(OperationsTest, ArgumentsReachTheEngineInTheirForms) {
  for (const Passed& passed : kPassed) {
    engine.clearCalls();
    passed.call(view);
    std::vector<StandInCall> calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u) << passed.operation;
    const StandInCall& call = calls[0];
    EXPECT_EQ(call.function, passed.function) << passed.operation;
    // Word 0 is always the view handle; the row's words follow it, so the count is one more than
    // the row lists.
    ASSERT_EQ(call.words.size(), passed.words.size() + 1) << passed.operation;
    EXPECT_EQ(call.words[0], handle) << passed.operation;
    for (size_t i = 0; i < passed.words.size(); ++i) {
      // Only the kAddress sentinel relaxes the check; every other word, including 0 for null data
      // and float bits such as 0x3F000000 for 0.5f, must match exactly.
      if (passed.words[i] == kAddress)
        EXPECT_NE(call.words[i + 1], 0) << passed.operation << " word " << i + 1;
      else
        EXPECT_EQ(call.words[i + 1], passed.words[i]) << passed.operation << " word " << i + 1;
    }
    // Rows with empty text still compare it, which shows that calls taking no text record none.
    if (passed.text != kAnyText) {
      EXPECT_EQ(call.text, passed.text) << passed.operation;
    }
  }
}

// A view that was never created still calls the engine, with handle 0 in place of the view:
// setTouchEnabled(true) gives {0, 1}, and getTitle gives {0} and returns an empty text.
TEST_F(OperationsTest, WithoutAViewTheEngineGetsHandleZero) {
  BrowserView empty;
  engine.clearCalls();
  empty.setTouchEnabled(true);
  EXPECT_EQ(empty.getTitle(), "");
  ASSERT_EQ(engine.calls().size(), 2u);
  EXPECT_EQ(engine.calls()[0].words, (std::vector<intptr_t>{0, 1}));
  EXPECT_EQ(engine.calls()[1].words, (std::vector<intptr_t>{0}));
}

// ---- results ----

std::string bytes(const ByteArray& array) { return std::string(array.begin(), array.end()); }

// Each case scripts a narrow text result for one engine function, reads it through the view, and
// compares it with what the view should make of it.
TEST_F(OperationsTest, TextResults) {
  struct Case {
    const char* name;
    const char* function;
    const char* scripted;  // null: the engine answers null
    std::function<AnsiText(V&)> read;
    AnsiText expected;
  };
  const std::string utf8Url = "http://a/" + kUtf8;
  const Case cases[] = {
      {"getSource", "wkeGetSource", "<p>", [](V& v) { return v.getSource(); }, "<p>"},
      {"getSource of null", "wkeGetSource", nullptr, [](V& v) { return v.getSource(); }, ""},
      {"getSource of an empty string", "wkeGetSource", "", [](V& v) { return v.getSource(); }, ""},
      {"getName", "wkeGetName", "main", [](V& v) { return v.getName(); }, "main"},
      {"getUserAgent unchanged", "wkeGetUserAgent", kUtf8.c_str(), [](V& v) { return v.getUserAgent(); }, kUtf8},
      {"getURL to code page 936", "wkeGetURL", utf8Url.c_str(), [](V& v) { return v.getURL(); }, "http://a/" + kGbk},
      {"getURLUtf8 unchanged", "wkeGetURL", utf8Url.c_str(), [](V& v) { return v.getURLUtf8(); }, utf8Url},
      {"getURL of null", "wkeGetURL", nullptr, [](V& v) { return v.getURL(); }, ""},
      {"getCookie to code page 936", "wkeGetCookie", kUtf8.c_str(), [](V& v) { return v.getCookie(); }, kGbk},
      {"getCookie of null", "wkeGetCookie", nullptr, [](V& v) { return v.getCookie(); }, ""},
      {"getFrameUrl unchanged", "wkeGetFrameUrl", kUtf8.c_str(), [](V& v) { return v.getFrameUrl(3); }, kUtf8},
      {"serializeToMHTML to code page 936", "wkeUtilSerializeToMHTML", kUtf8.c_str(),
       [](V& v) { return v.serializeToMHTML(); }, kGbk},
      {"serializeToMHTMLUtf8 unchanged", "wkeUtilSerializeToMHTML", kUtf8.c_str(),
       [](V& v) { return v.serializeToMHTMLUtf8(); }, kUtf8},
      {"serializeToMHTML of null", "wkeUtilSerializeToMHTML", nullptr, [](V& v) { return v.serializeToMHTML(); }, ""},
  };
  // A null scripted value clears the function's text so the engine answers null, which every such
  // case expects to read as an empty text.
  for (const Case& c : cases) {
    if (c.scripted != nullptr)
      texts.setText(c.function, c.scripted);
    else
      texts.clearText(c.function);
    EXPECT_EQ(c.read(view), c.expected) << c.name;
    // Cleared after every case, so a scripted result does not carry into later cases or later
    // tests.
    texts.clearText(c.function);
  }
}

// getTitleW and getCookieW return the UTF-16 bytes including the zero unit, so "ab" gives six
// bytes, and a null answer still gives two zero bytes; getTitle converts the same answer to code
// page 936.
TEST_F(OperationsTest, WideResultsKeepTheirZeroUnitAndNullGivesTwoZeroBytes) {
  texts.setWide("wkeGetTitleW", u"ab");
  EXPECT_EQ(bytes(view.getTitleW()), std::string("a\0b\0\0\0", 6));
  EXPECT_EQ(view.getTitle(), "ab");
  texts.setWide("wkeGetTitleW", u"\u4E2D\u0E01");
  EXPECT_EQ(view.getTitle(), kGbk + "?");  // outside code page 936: its default character
  texts.clearText("wkeGetTitleW");
  EXPECT_EQ(bytes(view.getTitleW()), std::string("\0\0", 2));
  EXPECT_EQ(view.getTitle(), "");

  texts.setWide("wkeGetCookieW", u"k=\u4E2D");
  // U+4E2D is stored low byte first, as 2D 4E, followed by the two zero bytes of the terminator.
  EXPECT_EQ(bytes(view.getCookieW()), std::string("k\0=\0\x2D\x4E\0\0", 8));
  texts.clearText("wkeGetCookieW");
  EXPECT_EQ(bytes(view.getCookieW()), std::string("\0\0", 2));
}

// Only the low byte of the engine's answer decides the boolean.
TEST_F(OperationsTest, BooleanResultsCountTheLowByteOnly) {
  struct Case {
    const char* function;
    std::function<bool(V&)> read;
  };
  const Case cases[] = {
      {"wkeIsAwake", [](V& v) { return v.isAwake(); }},
      {"wkeIsLoading", [](V& v) { return v.isLoading(); }},
      {"wkeIsLoadingSucceeded", [](V& v) { return v.isLoadingSucceeded(); }},
      {"wkeIsLoadingFailed", [](V& v) { return v.isLoadingFailed(); }},
      {"wkeIsLoadingCompleted", [](V& v) { return v.isLoadingCompleted(); }},
      {"wkeIsDocumentReady", [](V& v) { return v.isDocumentReady(); }},
      {"wkeCanGoBack", [](V& v) { return v.canGoBack(); }},
      {"wkeGoBack", [](V& v) { return v.goBack(); }},
      {"wkeCanGoForward", [](V& v) { return v.canGoForward(); }},
      {"wkeGoForward", [](V& v) { return v.goForward(); }},
      {"wkeIsCookieEnabled", [](V& v) { return v.isCookieEnabled(); }},
      {"wkeIsMainFrame", [](V& v) { return v.isMainFrame(1); }},
      {"wkeIsWebRemoteFrame", [](V& v) { return v.isWebRemoteFrame(1); }},
      {"wkeIsProcessingUserGesture", [](V& v) { return v.isProcessingUserGesture(); }},
  };
  for (const Case& c : cases) {
    // 0x5A01 has low byte 1 and reads as true; 0x5A00 has nonzero upper bits but low byte 0, and
    // must read as false.
    engine.setResult(c.function, 0x5A01);
    EXPECT_TRUE(c.read(view)) << c.function;
    engine.setResult(c.function, 0x5A00);
    EXPECT_FALSE(c.read(view)) << c.function;
    engine.clearResult(c.function);
  }
}

// Integers and handles pass through as given, even negative ones such as -5; float results arrive
// as their bit pattern in an integer and are reinterpreted, not converted numerically.
TEST_F(OperationsTest, NumbersHandlesFloatsAndScriptValuesComeBackUnchanged) {
  engine.setResult("wkeGetContentWidth", -5);
  EXPECT_EQ(view.getContentWidth(), -5);
  engine.setResult("wkeGetContentHeight", 3000);
  EXPECT_EQ(view.getContentHeight(), 3000);
  engine.setResult("wkeGetWidth", 800);
  EXPECT_EQ(view.getWidth(), 800);
  engine.setResult("wkeGetHeight", 600);
  EXPECT_EQ(view.getHeight(), 600);
  engine.setResult("wkeGetCursorInfoType", 7);
  EXPECT_EQ(view.getCursorInfoType(), 7);
  engine.setResult("wkeGlobalExec", 0x1234);
  EXPECT_EQ(view.globalExec(), 0x1234);
  engine.setResult("wkeGetGlobalExecByFrame", 0x4321);
  EXPECT_EQ(view.getGlobalExecByFrame(2), 0x4321);
  engine.setResult("wkeWebFrameGetMainFrame", 0x777);
  EXPECT_EQ(view.webFrameGetMainFrame(), 0x777);
  // The view must reinterpret the bits, since a numeric conversion of 0x3F400000 would not give
  // 0.75.
  engine.setResult("wkeGetMediaVolume", 0x3F400000);  // 0.75
  EXPECT_EQ(view.getMediaVolume(), 0.75f);
  engine.setResult("wkeGetZoomFactor", 0xBFA00000);  // -1.25
  EXPECT_EQ(view.getZoomFactor(), -1.25f);

  // The high bit and both halves are set, so any lost or sign-extended upper half would change the
  // value compared below.
  const intptr_t scriptValue = static_cast<intptr_t>(0x8123456789ABCDEFull);  // all 64 bits used
  for (const char* function : {"wkeRunJSW", "wkeRunJS", "wkeRunJsByFrame"}) engine.setResult(function, scriptValue);
  // All five run operations, whether wide, narrow, UTF-8 or by frame, must return the full 64-bit
  // script value.
  EXPECT_EQ(view.runJSW({}), static_cast<int64_t>(scriptValue));
  EXPECT_EQ(view.runJS("1"), static_cast<int64_t>(scriptValue));
  EXPECT_EQ(view.runJSUtf8("1"), static_cast<int64_t>(scriptValue));
  EXPECT_EQ(view.runJsByFrame(1, "1"), static_cast<int64_t>(scriptValue));
  EXPECT_EQ(view.runJsByFrameUtf8(1, "1"), static_cast<int64_t>(scriptValue));

  for (const char* function :
       {"wkeGetContentWidth", "wkeGetContentHeight", "wkeGetWidth", "wkeGetHeight", "wkeGetCursorInfoType",
        "wkeGlobalExec", "wkeGetGlobalExecByFrame", "wkeWebFrameGetMainFrame", "wkeGetMediaVolume", "wkeGetZoomFactor",
        "wkeRunJSW", "wkeRunJS", "wkeRunJsByFrame"})
    engine.clearResult(function);
}

// A key never set reads 0; the view's device context must equal what the engine returns for the
// same handle, and it is not null even for a windowless view.
TEST_F(OperationsTest, UserKeysAndTheViewDeviceContext) {
  view.setUserKeyValue("qvTest", 42);
  EXPECT_EQ(view.getUserKeyValue("qvTest"), 42);
  EXPECT_EQ(view.getUserKeyValue("qvNothing"), 0);
  EXPECT_EQ(view.getViewDC(), wkeGetViewDC(handle));
  EXPECT_NE(view.getViewDC(), nullptr);
}

}  // namespace
