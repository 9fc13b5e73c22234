// Event callbacks: registration through adapters, replacement, withdrawal of
// them all in order, and the developer-tools and icon setters.
#include <map>
#include <string>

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

struct NamedSetter {
  Setter setter;
  const char* name;
};
#define LK_SETTER(name) \
  { &BrowserView::name, #name }

// The event setters under test. Each stores its adapter under "qv" and the
// event's name (setOnTitleChange: "qvOnTitleChange").
const NamedSetter kSetters[] = {
    LK_SETTER(setOnTitleChange),
    LK_SETTER(setOnUrlChange),
    LK_SETTER(setOnUrlChange2),
    LK_SETTER(setOnAlertBox),
    LK_SETTER(setOnConfirmBox),
    LK_SETTER(setOnPromptBox),
    LK_SETTER(setOnNavigation),
    LK_SETTER(setOnCreateView),
    LK_SETTER(setOnDocumentReady),
    LK_SETTER(setOnDocumentReady2),
    LK_SETTER(setOnLoadingFinish),
    LK_SETTER(setOnDownload),
    LK_SETTER(setOnConsole),
    LK_SETTER(setOnLoadUrlBegin),
    LK_SETTER(setOnLoadUrlEnd),
    LK_SETTER(setOnDidCreateScriptContext),
    LK_SETTER(setOnWillReleaseScriptContext),
    LK_SETTER(setOnResponse),
    LK_SETTER(setOnMouseOverUrlChanged),
    LK_SETTER(setOnWillMediaLoad),
};
#undef LK_SETTER

std::string keyOf(const NamedSetter& setter) { return "qv" + std::string(setter.name + 3); }

// The order in which unregisterAllCallbacks must withdraw the keys.
const char* const kWithdrawalOrder[] = {
    "qvOnTitleChange",
    "qvOnUrlChange",
    "qvOnUrlChange2",
    "qvOnAlertBox",
    "qvOnConfirmBox",
    "qvOnPromptBox",
    "qvOnNavigation",
    "qvOnCreateView",
    "qvOnDocumentReady",
    "qvOnDocumentReady2",
    "qvOnLoadingFinish",
    "qvOnDownload",
    "qvOnConsole",
    "qvOnLoadUrlBegin",
    "qvOnLoadUrlEnd",
    "qvOnPaintUpdate",
    "qvOnDidCreateScriptContext",
    "qvOnWillReleaseScriptContext",
    "qvOnResponse",
    "qvOnMouseOverUrlChanged",
    "qvOnWillMediaLoad",
    "qvOnShowDevtools",
    "qvOnNetGetFavicon",
    "qvCookieVisitorCallback",
};

// What a stretch of engine calls registered: each "qv" key set to an
// adapter, and the call that handed the engine that adapter as its routine
// (view, routine, parameter).
struct Registration {
  std::string key;
  StandInCall call;
};
std::vector<Registration> registrationsIn(const std::vector<StandInCall>& calls) {
  std::vector<Registration> found;
  for (const StandInCall& set : calls) {
    if (set.function != "wkeSetUserKeyValue" || set.text.rfind("qv", 0) != 0 || set.words[2] == 0) continue;
    for (const StandInCall& call : calls) {
      if (call.function != "wkeSetUserKeyValue" && call.words.size() == 3 && call.words[1] == set.words[2])
        found.push_back({set.text, call});
    }
  }
  return found;
}

TEST_F(ViewTest, EachSetterStoresAnAdapterAndRegistersItWithItsParameter) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  intptr_t parameter = 100;
  for (const NamedSetter& setter : kSetters) {
    engine.clearCalls();
    (view.*setter.setter)(engineRoutine(&firstTitleHandler), ++parameter);
    const std::vector<Registration> made = registrationsIn(engine.calls());
    ASSERT_EQ(made.size(), 1u) << setter.name;
    EXPECT_EQ(made[0].key, keyOf(setter));
    EXPECT_NE(key(keyOf(setter).c_str()), 0) << setter.name;
    EXPECT_EQ(made[0].call.words, (std::vector<intptr_t>{handle, key(keyOf(setter).c_str()), parameter}))
        << setter.name;
    EXPECT_EQ(made[0].call.function.rfind("wke", 0), 0u) << setter.name;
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

TEST_F(ViewTest, ConsoleAdapterForwardsSevenWords) {
  ASSERT_TRUE(view.createOnWindow(window, false));
  // The console event's adapter takes seven words: the view, the parameter
  // and the engine's five arrive in order.
  view.setOnConsole(engineRoutine(&sevenWords), 77);
  seen = {};
  engine.fire(view.getViewHandle(), "wkeOnConsole", {3, 4, 5, 6, 7});
  EXPECT_EQ(seen.words, (std::vector<intptr_t>{view.getViewHandle(), 77, 3, 4, 5, 6, 7}));
}

TEST_F(ViewTest, UnregisterAllWithdrawsInOrderBeforeReleasing) {
  // Every event registration, as the engine saw it made: createOnWindow's
  // paint event and each setter's.
  std::map<std::string, std::string> registeredWith;  // key: the engine function
  engine.clearCalls();
  ASSERT_TRUE(view.createOnWindow(window, false));
  const EngineView handle = view.getViewHandle();
  for (const Registration& made : registrationsIn(engine.calls())) registeredWith[made.key] = made.call.function;
  for (const NamedSetter& setter : kSetters) {
    engine.clearCalls();
    (view.*setter.setter)(engineRoutine(&firstTitleHandler), 1);
    for (const Registration& made : registrationsIn(engine.calls())) registeredWith[made.key] = made.call.function;
  }
  ASSERT_EQ(registeredWith.size(), std::size(kSetters) + 1);
  // Adapters that are not event registrations: nothing to withdraw.
  view.showDevtoolsText(engineRoutine(&firstTitleHandler), "C:\\tools", 2);
  view.getFavicon(engineRoutine(&firstTitleHandler), 3);
  wkeSetUserKeyValue(handle, "qvCookieVisitorCallback",
                     reinterpret_cast<intptr_t>(CallbackThunk(reinterpret_cast<void*>(&sevenWords), 8)));
  std::vector<intptr_t> adapters;
  for (const char* name : kWithdrawalOrder) {
    adapters.push_back(key(name));
    EXPECT_NE(adapters.back(), 0) << name;
  }

  engine.clearCalls();
  view.unregisterAllCallbacks();
  std::vector<StandInCall> made;
  for (const StandInCall& call : engine.calls())
    if (call.function != "wkeGetUserKeyValue") made.push_back(call);

  // Per key, in the required order: the withdrawal through the function that
  // registered it (null routine, parameter 0) while the adapter is still
  // there, then the key set to 0.
  size_t at = 0;
  for (const char* name : kWithdrawalOrder) {
    auto registered = registeredWith.find(name);
    if (registered != registeredWith.end()) {
      ASSERT_LT(at, made.size()) << name;
      EXPECT_EQ(made[at].function, registered->second) << name;
      EXPECT_EQ(made[at].words, (std::vector<intptr_t>{handle, 0, 0})) << name;
      EXPECT_EQ(made[at].text, "previous committed") << name << ": released before its withdrawal";
      ++at;
    }
    ASSERT_LT(at, made.size()) << name;
    EXPECT_EQ(made[at].function, "wkeSetUserKeyValue") << name;
    EXPECT_EQ(made[at].text, name);
    EXPECT_EQ(made[at].words[2], 0) << name;
    ++at;
  }
  EXPECT_EQ(at, made.size());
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
