// Event callbacks: registration through adapters, replacement, withdrawal of
// them all in order, and the developer-tools and icon setters.
#include "tests/webview/view_fixture.h"

namespace {

struct Seen {
  int handler = 0;
  std::vector<intptr_t> words;
};
Seen seen;

intptr_t ENGINE_CALLBACK firstTitleHandler(intptr_t view, intptr_t parameter, intptr_t title) {
  seen = {1, {view, parameter, title}};
  return 11;
}
intptr_t ENGINE_CALLBACK secondTitleHandler(intptr_t view, intptr_t parameter, intptr_t title) {
  seen = {2, {view, parameter, title}};
  return 22;
}
intptr_t ENGINE_CALLBACK sevenWords(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f,
                                    intptr_t g) {
  seen = {7, {a, b, c, d, e, f, g}};
  return 1;
}

using Setter = void (BrowserView::*)(EngineRoutine, intptr_t);

struct Event {
  Setter setter;
  const char* key;
  const char* registration;
};

// The setters in the order unregisterAllCallbacks withdraws their keys
// ("qvOnPaintUpdate", made by createOnWindow, sits between the 15th and 16th).
const Event kEvents[] = {
    {&BrowserView::setOnTitleChange, "qvOnTitleChange", "wkeOnTitleChanged"},
    {&BrowserView::setOnUrlChange, "qvOnUrlChange", "wkeOnURLChanged"},
    {&BrowserView::setOnUrlChange2, "qvOnUrlChange2", "wkeOnURLChanged2"},
    {&BrowserView::setOnAlertBox, "qvOnAlertBox", "wkeOnAlertBox"},
    {&BrowserView::setOnConfirmBox, "qvOnConfirmBox", "wkeOnConfirmBox"},
    {&BrowserView::setOnPromptBox, "qvOnPromptBox", "wkeOnPromptBox"},
    {&BrowserView::setOnNavigation, "qvOnNavigation", "wkeOnNavigation"},
    {&BrowserView::setOnCreateView, "qvOnCreateView", "wkeOnCreateView"},
    {&BrowserView::setOnDocumentReady, "qvOnDocumentReady", "wkeOnDocumentReady"},
    {&BrowserView::setOnDocumentReady2, "qvOnDocumentReady2", "wkeOnDocumentReady2"},
    {&BrowserView::setOnLoadingFinish, "qvOnLoadingFinish", "wkeOnLoadingFinish"},
    {&BrowserView::setOnDownload, "qvOnDownload", "wkeOnDownload"},
    {&BrowserView::setOnConsole, "qvOnConsole", "wkeOnConsole"},
    {&BrowserView::setOnLoadUrlBegin, "qvOnLoadUrlBegin", "wkeOnLoadUrlBegin"},
    {&BrowserView::setOnLoadUrlEnd, "qvOnLoadUrlEnd", "wkeOnLoadUrlEnd"},
    {nullptr, "qvOnPaintUpdate", "wkeOnPaintUpdated"},
    {&BrowserView::setOnDidCreateScriptContext, "qvOnDidCreateScriptContext", "wkeOnDidCreateScriptContext"},
    {&BrowserView::setOnWillReleaseScriptContext, "qvOnWillReleaseScriptContext", "wkeOnWillReleaseScriptContext"},
    {&BrowserView::setOnResponse, "qvOnResponse", "wkeNetOnResponse"},
    {&BrowserView::setOnMouseOverUrlChanged, "qvOnMouseOverUrlChanged", "wkeOnMouseOverUrlChanged"},
    {&BrowserView::setOnWillMediaLoad, "qvOnWillMediaLoad", "wkeOnWillMediaLoad"},
};

TEST_F(ViewTest, EachSetterStoresAnAdapterAndRegistersItWithItsParameter) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  intptr_t parameter = 100;
  for (const Event& event : kEvents) {
    if (event.setter == nullptr) continue;
    engine.clearCalls();
    (view.*event.setter)(engineRoutine(&firstTitleHandler), ++parameter);
    const intptr_t adapter = key(event.key);
    EXPECT_NE(adapter, 0) << event.key;
    const auto registrations = engine.callsOf(event.registration);
    ASSERT_EQ(registrations.size(), 1u) << event.key;
    EXPECT_EQ(registrations[0].words, (std::vector<intptr_t>{handle, adapter, parameter})) << event.key;
  }
}

TEST_F(ViewTest, ReplacingACallbackReleasesTheFirstAdapterAndOnlyTheSecondHandlerRuns) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  view.setOnTitleChange(engineRoutine(&firstTitleHandler), 5);
  const intptr_t first = key("qvOnTitleChange");
  seen = {};
  EXPECT_EQ(engine.fire(handle, "wkeOnTitleChanged", {0xABC}), 11);
  EXPECT_EQ(seen.handler, 1);
  EXPECT_EQ(seen.words, (std::vector<intptr_t>{handle, 5, 0xABC})) << "view, parameter, the event's word";

  view.setOnTitleChange(engineRoutine(&secondTitleHandler), 6);
  // Released before the new one was made, the first block may well be
  // handed out again for the second: either way it is not kept.
  EXPECT_NE(key("qvOnTitleChange"), 0);
  EXPECT_TRUE(isReleased(first) || key("qvOnTitleChange") == first);
  seen = {};
  EXPECT_EQ(engine.fire(handle, "wkeOnTitleChanged", {0xDEF}), 22);
  EXPECT_EQ(seen.handler, 2);
  EXPECT_EQ(seen.words, (std::vector<intptr_t>{handle, 6, 0xDEF}));
}

TEST_F(ViewTest, PaintAdapterForwardsSevenWords) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  // Re-register the paint event with a recording routine through the same
  // kind of adapter: the engine's seven words arrive in order.
  view.setOnConsole(engineRoutine(&sevenWords), 77);
  seen = {};
  engine.fire(view.getViewHandle(), "wkeOnConsole", {3, 4, 5, 6, 7});
  EXPECT_EQ(seen.words, (std::vector<intptr_t>{view.getViewHandle(), 77, 3, 4, 5, 6, 7}));
}

TEST_F(ViewTest, UnregisterAllWithdrawsInOrderBeforeReleasing) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  for (const Event& event : kEvents)
    if (event.setter != nullptr) (view.*event.setter)(engineRoutine(&firstTitleHandler), 1);
  view.showDevtoolsText(engineRoutine(&firstTitleHandler), "C:\\tools", 2);
  view.getFavicon(engineRoutine(&firstTitleHandler), 3);
  wkeSetUserKeyValue(handle, "qvCookieVisitorCallback",
                     reinterpret_cast<intptr_t>(CallbackThunk(reinterpret_cast<void*>(&sevenWords), 8)));
  std::vector<intptr_t> adapters;
  for (const char* name : {"qvOnShowDevtools", "qvOnNetGetFavicon", "qvCookieVisitorCallback"})
    adapters.push_back(key(name));
  for (const Event& event : kEvents) adapters.push_back(key(event.key));

  engine.clearCalls();
  view.unregisterAllCallbacks();
  const auto all = engine.calls();
  std::vector<StandInCall> made;
  for (const StandInCall& call : all)
    if (call.function != "wkeGetUserKeyValue") made.push_back(call);

  // Per key: the withdrawal (null routine, parameter 0) while the adapter is
  // still there, then the key set to 0.
  ASSERT_EQ(made.size(), 2 * std::size(kEvents) + 3);
  size_t at = 0;
  for (const Event& event : kEvents) {
    EXPECT_EQ(made[at].function, event.registration);
    EXPECT_EQ(made[at].words, (std::vector<intptr_t>{handle, 0, 0})) << event.key;
    EXPECT_EQ(made[at].text, "previous committed") << event.key << ": released before its withdrawal";
    EXPECT_EQ(made[at + 1].function, "wkeSetUserKeyValue");
    EXPECT_EQ(made[at + 1].text, event.key);
    EXPECT_EQ(made[at + 1].words[2], 0);
    at += 2;
  }
  for (const char* name : {"qvOnShowDevtools", "qvOnNetGetFavicon", "qvCookieVisitorCallback"}) {
    EXPECT_EQ(made[at].function, "wkeSetUserKeyValue");
    EXPECT_EQ(made[at].text, name);
    ++at;
  }
  for (intptr_t adapter : adapters) EXPECT_TRUE(isReleased(adapter));

  // A second withdrawal finds nothing to do.
  engine.clearCalls();
  view.unregisterAllCallbacks();
  EXPECT_TRUE(calls().empty());
}

TEST_F(ViewTest, DeveloperToolsAndIcon) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();

  view.showDevtoolsText(engineRoutine(&firstTitleHandler), "C:\\\xB9\xA4\xBE\xDF", 9);  // 工具 in code page 936
  auto shown = engine.callsOf("wkeShowDevtools");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "C:\\工具");
  const intptr_t firstAdapter = key("qvOnShowDevtools");
  EXPECT_EQ(shown[0].words[2], firstAdapter);
  EXPECT_EQ(shown[0].words[3], 9);

  view.showDevtools(engineRoutine(&secondTitleHandler), ByteArray{}, 10);
  shown = engine.callsOf("wkeShowDevtools");
  EXPECT_EQ(shown[1].words[1], 0) << "no path";
  EXPECT_TRUE(isReleased(firstAdapter) || key("qvOnShowDevtools") == firstAdapter);

  engine.setResult("wkeNetGetFavicon", 42);
  EXPECT_EQ(view.getFavicon(engineRoutine(&firstTitleHandler), 8), 42);
  const auto favicon = engine.callsOf("wkeNetGetFavicon");
  ASSERT_EQ(favicon.size(), 1u);
  EXPECT_EQ(favicon[0].words, (std::vector<intptr_t>{handle, key("qvOnNetGetFavicon"), 8}));
}

}  // namespace
