#include "cdp_engine/views.h"

#include <algorithm>

#include "cdp_engine/engine.h"
#include "cdp_engine/file_urls.h"
#include "cdp_engine/frames.h"
#include "cdp_engine/page_scripts.h"
#include "cdp_engine/text.h"
#include "cdp_engine/trace.h"

namespace cdp {
namespace {

constexpr int kFrameQuality = 85;
constexpr int kMostCrashReloads = 3;

void send(View& view, const std::string& method, const std::string& params = "{}") {
  engine().connection.send(method, params, view.session);
}

// How a view's set-up is sent. A page navigated to while its set-up is still
// on the way may commit in a new renderer that crashes, or that runs without
// the title binding and the page script, so the caption is never set (seen
// under Wine on the first page of a new browser): before the first page every
// command's answer is waited for. A crashed renderer answers nothing until
// the page is loaded again, so after a crash the set-up is only sent.
enum class SetUpMode { waitForAnswers, sendOnly };

void setUp(View& view, SetUpMode mode, const std::string& method, const std::string& params = "{}") {
  if (mode == SetUpMode::sendOnly) {
    send(view, method, params);
    return;
  }
  constexpr DWORD kSetUpTimeoutMs = 10000;
  Json result;
  if (!engine().connection.call(method, params, view.session, result, kSetUpTimeoutMs))
    trace("set-up " + method + " got no answer");
}

void addPlatformScript(View& view, SetUpMode mode) {
  if (!view.platform.empty())
    setUp(view, mode, "Page.addScriptToEvaluateOnNewDocument",
          "{\"source\":" +
              quoteJson("Object.defineProperty(Navigator.prototype,'platform',{get:function(){return " +
                        quoteJson(view.platform) + ";},configurable:true});") +
              "}");
}

// What a view's session is told before anything is loaded into it, and again
// after its renderer crashed (the new renderer knows nothing of it).
void setUpSession(View& view, SetUpMode mode) {
  setUp(view, mode, "Inspector.enable");
  setUp(view, mode, "Page.enable");
  setUp(view, mode, "Runtime.enable");
  for (const char* binding : {kTitleBinding, kCaretBinding, kCursorBinding, kNavigateBinding})
    setUp(view, mode, "Runtime.addBinding", "{\"name\":" + quoteJson(binding) + "}");
  setUp(view, mode, "Page.addScriptToEvaluateOnNewDocument", "{\"source\":" + quoteJson(kPageScript) + "}");
  // Only the page's own files come through the program; its requests to
  // the download engine go straight out.
  setUp(view, mode, "Fetch.enable", "{\"patterns\":[{\"urlPattern\":\"file:*\",\"requestStage\":\"Request\"}]}");
  // A headless tab is never the focused window; the page must still see
  // focus, caret and focus events.
  setUp(view, mode, "Emulation.setFocusEmulationEnabled", "{\"enabled\":true}");
  // A headless browser cancels file choosers: the engine shows the system's
  // open-file dialog instead (page_requests.h).
  setUp(view, mode, "Page.setInterceptFileChooserDialog", "{\"enabled\":true}");
  addPlatformScript(view, mode);
}

}  // namespace

View* findView(intptr_t handle) {
  auto found = engine().views.find(handle);
  return found != engine().views.end() ? found->second.get() : nullptr;
}

View* findViewBySession(const std::string& session) {
  for (auto& [handle, view] : engine().views)
    if (view->session == session) return view.get();
  return nullptr;
}

namespace {

// Opens a page target for `view` and attaches a flat session to it.
bool attachTarget(View& view) {
  Engine& e = engine();
  // A browser that has just started on a busy machine may take a while to
  // open its first tab.
  constexpr DWORD kTargetTimeoutMs = 45000;
  Json result;
  if (!e.connection.call("Target.createTarget", "{\"url\":\"about:blank\"}", {}, result, kTargetTimeoutMs))
    return false;
  const std::string targetId = result["targetId"].text;
  if (!e.connection.call("Target.attachToTarget", "{\"targetId\":" + quoteJson(targetId) + ",\"flatten\":true}", {},
                         result, kTargetTimeoutMs)) {
    e.connection.send("Target.closeTarget", "{\"targetId\":" + quoteJson(targetId) + "}");
    return false;
  }
  view.targetId = targetId;
  view.session = result["sessionId"].text;
  view.screencasting = false;
  return true;
}

// The browser's own first tab (about:blank, or the full browser's new-tab
// page) holds a renderer no view needs: closed once a view has its page.
void closeStrayTabs() {
  Engine& e = engine();
  Json result;
  if (!e.connection.call("Target.getTargets", "{}", {}, result)) return;
  for (const Json& info : result["targetInfos"].items) {
    const std::string& url = info["url"].text;
    if (info["type"].text != "page" || (url != "about:blank" && url.rfind("chrome://", 0) != 0)) continue;
    const std::string& targetId = info["targetId"].text;
    bool ours = false;
    for (const auto& [handle, view] : e.views) ours = ours || view->targetId == targetId;
    if (!ours) e.connection.send("Target.closeTarget", "{\"targetId\":" + quoteJson(targetId) + "}");
  }
}

}  // namespace

View* createView() {
  Engine& e = engine();
  if (!e.initialised || !e.connection.isOpen()) return nullptr;
  auto view = std::make_unique<View>();
  if (!attachTarget(*view)) return nullptr;
  view->handle = e.nextView++;
  View& v = *view;
  e.views[v.handle] = std::move(view);
  closeStrayTabs();
  setUpSession(v, SetUpMode::waitForAnswers);
  return &v;
}

bool reopenViews() {
  bool all = true;
  bool strayTabsClosed = false;
  for (auto& [handle, view] : engine().views) {
    if (!attachTarget(*view)) {
      all = false;
      continue;
    }
    if (!strayTabsClosed) closeStrayTabs();
    strayTabsClosed = true;
    setUpSession(*view, SetUpMode::waitForAnswers);
    resizeView(*view, view->width, view->height);
    if (!view->pageUrl.empty()) {
      view->loading = true;
      view->documentReady = false;
      send(*view, "Page.navigate", "{\"url\":" + quoteJson(view->pageUrl) + "}");
    }
  }
  return all;
}

void destroyView(View* view) {
  Engine& e = engine();
  if (view->screencasting) send(*view, "Page.stopScreencast");
  e.connection.send("Target.closeTarget", "{\"targetId\":" + quoteJson(view->targetId) + "}");
  e.views.erase(view->handle);
}

void resizeView(View& view, int width, int height) {
  view.width = std::max(width, 0);
  view.height = std::max(height, 0);
  view.surface.resize(view.width, view.height);
  if (view.width == 0 || view.height == 0) return;  // a minimised window: keep the page as it is
  const std::string size = "\"width\":" + std::to_string(view.width) + ",\"height\":" + std::to_string(view.height);
  send(view, "Emulation.setDeviceMetricsOverride", "{" + size + ",\"deviceScaleFactor\":1,\"mobile\":false}");
  // The screencast's frame size is fixed when it starts.
  if (view.screencasting) send(view, "Page.stopScreencast");
  send(view, "Page.startScreencast",
       "{\"format\":\"jpeg\",\"quality\":" + std::to_string(kFrameQuality) + ",\"maxWidth\":" +
           std::to_string(view.width) + ",\"maxHeight\":" + std::to_string(view.height) + ",\"everyNthFrame\":1}");
  view.screencasting = true;
  // A restarted screencast does not always send a first frame (about one
  // resize in five), and an idle page sends none: take one picture now.
  const std::string session = view.session;
  engine().connection.send("Page.captureScreenshot",
                           "{\"format\":\"jpeg\",\"quality\":" + std::to_string(kFrameQuality) + "}", session,
                           [session](const Json& reply) {
                             const Json& data = reply["result"]["data"];
                             if (data.kind == Json::Kind::String) queueFrame(session, data.text);
                           });
}

void loadUrl(View& view, const std::string& url) {
  view.pageUrl = url;
  view.pageHookPath.clear();
  view.loading = true;
  view.documentReady = false;
  // Never waited for: the navigation needs this thread to serve its files.
  send(view, "Page.navigate", "{\"url\":" + quoteJson(url) + "}");
}

void loadFile(View& view, const wchar_t* path) {
  const std::string pathText = utf8(path);
  loadUrl(view, fileUrl(pathText));
  view.pageHookPath = pathText;
}

void setUpPlatform(View& view) { addPlatformScript(view, SetUpMode::waitForAnswers); }

void runScript(View& view, const std::string& script) {
  send(view, "Runtime.evaluate", "{\"expression\":" + quoteJson(script) + "}");
}

void reloadCrashedPage(View& view) {
  if (view.crashReloads >= kMostCrashReloads || view.pageUrl.empty()) return;
  ++view.crashReloads;
  setUpSession(view, SetUpMode::sendOnly);
  resizeView(view, view.width, view.height);
  send(view, "Page.navigate", "{\"url\":" + quoteJson(view.pageUrl) + "}");
}

}  // namespace cdp
