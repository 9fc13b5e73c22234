// Views: one page target each, its events, its loading through the
// program's file system and the strings handed to the program.
#include <algorithm>
#include <deque>
#include <vector>

#include "cdp_engine/base64.h"
#include "cdp_engine/engine.h"
#include "cdp_engine/frames.h"
#include "cdp_engine/page_scripts.h"
#include "cdp_engine/trace.h"

namespace cdp {
namespace {

constexpr int kReadPiece = 64 * 1024;
constexpr long long kReadLimit = 256LL * 1024 * 1024;
constexpr int kFrameQuality = 85;

// ---- strings ----

// The program reads a string at once; the last few are kept so a handle
// stays good for the whole callback and a little after.
constexpr size_t kKeptStrings = 64;
std::deque<std::unique_ptr<std::wstring>> keptStrings;

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "file:\index.html", "file:///index.html", "C:\x\y.html" -> "file:///index.html", "file:///C:/x/y.html"
std::string fileUrl(const std::string& path) {
  std::string rest = path;
  if (lowerAscii(rest.substr(0, 5)) == "file:") rest = rest.substr(5);
  size_t start = rest.find_first_not_of("/\\");
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  std::string url = "file:///";
  for (char c : rest) {
    if (c == '\\')
      url += '/';
    else if (c == ' ')
      url += "%20";
    else if (c == '#')
      url += "%23";
    else if (c == '?')
      url += "%3F";
    else if (c == '%')
      url += "%25";
    else
      url += c;
  }
  return url;
}

// The name the engine's file system is asked for, for a file: URL the page
// requests: "file:///img/a.png" -> "file:\\img\a.png".
std::string hookPath(const std::string& url) {
  std::string rest = url.substr(5);
  size_t start = rest.find_first_not_of('/');
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  size_t end = rest.find_first_of("?#");
  if (end != std::string::npos) rest.resize(end);
  rest = percentDecode(rest);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return "file:\\\\" + rest;
}

std::string mimeType(const std::string& url) {
  std::string lower = lowerAscii(url);
  size_t end = lower.find_first_of("?#");
  if (end != std::string::npos) lower.resize(end);
  auto endsWith = [&](const char* suffix) {
    size_t n = strlen(suffix);
    return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
  };
  if (endsWith(".html") || endsWith(".htm")) return "text/html";
  if (endsWith(".js")) return "text/javascript";
  if (endsWith(".css")) return "text/css";
  if (endsWith(".json")) return "application/json";
  if (endsWith(".svg")) return "image/svg+xml";
  if (endsWith(".png")) return "image/png";
  if (endsWith(".jpg") || endsWith(".jpeg")) return "image/jpeg";
  if (endsWith(".gif")) return "image/gif";
  if (endsWith(".ico")) return "image/x-icon";
  return "application/octet-stream";
}

// Reads a file the way an engine reads through its host's file system:
// open, size, seek to the start, read in pieces, close. False when the
// program's open hook finds nothing.
bool readThroughHooks(const std::string& path, std::vector<uint8_t>& bytes) {
  const FileSystem& hooks = engine().fileSystem;
  if (hooks.open == nullptr) return false;
  intptr_t handle = callRoutine(hooks.open, {reinterpret_cast<intptr_t>(path.c_str())});
  if (handle == 0) return false;
  const long long size = static_cast<int32_t>(callRoutine(hooks.size, {handle}));
  callRoutine(hooks.seek, {handle, 0, 0});
  std::vector<uint8_t> piece(kReadPiece);
  long long total = 0;
  for (;;) {
    intptr_t got =
        static_cast<int32_t>(callRoutine(hooks.read, {handle, reinterpret_cast<intptr_t>(piece.data()), kReadPiece}));
    if (got <= 0) break;
    got = std::min<intptr_t>(got, kReadPiece);
    bytes.insert(bytes.end(), piece.data(), piece.data() + got);
    total += got;
    // A hook that keeps answering would otherwise never let go.
    if ((size > 0 && total >= size) || total >= kReadLimit) break;
  }
  callRoutine(hooks.close, {handle});
  return true;
}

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

void addPlatformScript(View& view, SetUpMode mode);

// What a view's session is told before anything is loaded into it, and again
// after its renderer crashed (the new renderer knows nothing of it).
void setUpSession(View& view, SetUpMode mode) {
  setUp(view, mode, "Inspector.enable");
  setUp(view, mode, "Page.enable");
  setUp(view, mode, "Runtime.enable");
  for (const char* binding : {kTitleBinding, kCaretBinding, kCursorBinding})
    setUp(view, mode, "Runtime.addBinding", "{\"name\":" + quoteJson(binding) + "}");
  setUp(view, mode, "Page.addScriptToEvaluateOnNewDocument", "{\"source\":" + quoteJson(kPageScript) + "}");
  // Only the page's own files come through the program; its requests to
  // the download engine go straight out.
  setUp(view, mode, "Fetch.enable", "{\"patterns\":[{\"urlPattern\":\"file:*\",\"requestStage\":\"Request\"}]}");
  // A headless tab is never the focused window; the page must still see
  // focus, caret and focus events.
  setUp(view, mode, "Emulation.setFocusEmulationEnabled", "{\"enabled\":true}");
  addPlatformScript(view, mode);
}

void addPlatformScript(View& view, SetUpMode mode) {
  if (!view.platform.empty())
    setUp(view, mode, "Page.addScriptToEvaluateOnNewDocument",
          "{\"source\":" +
              quoteJson("Object.defineProperty(Navigator.prototype,'platform',{get:function(){return " +
                        quoteJson(view.platform) + ";},configurable:true});") +
              "}");
}

// ---- events, on the GUI thread ----

void serveFile(View& view, const Json& params) {
  const std::string requestId = params["requestId"].text;
  const std::string url = params["request"]["url"].text;
  const std::string path = (url == view.pageUrl && !view.pageHookPath.empty()) ? view.pageHookPath : hookPath(url);
  std::vector<uint8_t> bytes;
  trace("serve " + url + " as " + path);
  if (!readThroughHooks(path, bytes)) {
    send(view, "Fetch.failRequest", "{\"requestId\":" + quoteJson(requestId) + ",\"errorReason\":\"FileNotFound\"}");
    return;
  }
  send(view, "Fetch.fulfillRequest",
       "{\"requestId\":" + quoteJson(requestId) +
           ",\"responseCode\":200,\"responseHeaders\":[{\"name\":\"Content-Type\",\"value\":" +
           quoteJson(mimeType(url)) + "}],\"body\":\"" + encodeBase64(bytes.data(), bytes.size()) + "\"}");
}

void answerDialog(View& view, const Json& params) {
  const std::string type = params["type"].text;
  const std::wstring message = wide(params["message"].text);
  bool accept = true;
  if (type == "alert") {
    MessageBoxW(view.host, message.c_str(), view.title.c_str(), MB_OK);
  } else if (type == "confirm") {
    accept = MessageBoxW(view.host, message.c_str(), view.title.c_str(), MB_OKCANCEL) == IDOK;
  }
  // prompt: no input box of our own; the page gets its default text.
  // beforeunload: leaving is always allowed.
  send(view, "Page.handleJavaScriptDialog", std::string("{\"accept\":") + (accept ? "true" : "false") + "}");
}

void onBinding(View& view, const Json& params) {
  const std::string& name = params["name"].text;
  const std::string& payload = params["payload"].text;
  trace("binding " + name + " " + payload);
  if (name == kTitleBinding) {
    view.title = wide(payload);
    fireEvent(view, "wkeOnTitleChanged", {makeString(view.title)});
  } else if (name == kCaretBinding) {
    int x = 0, y = 0, w = 1, h = 16;
    if (sscanf(payload.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4) view.caret = {x, y, w, h};
  } else if (name == kCursorBinding) {
    view.cursor = payload;
  }
}

void onViewEvent(intptr_t handle, const std::string& method, const Json& params) {
  View* view = findView(handle);
  if (view == nullptr) return;
  if (method == "Fetch.requestPaused") {
    serveFile(*view, params);
  } else if (method == "Runtime.bindingCalled") {
    onBinding(*view, params);
  } else if (method == "Page.frameNavigated") {
    if (!params["frame"]["parentId"].isNull()) return;
    view->url = wide(params["frame"]["url"].text);
    view->documentReady = false;
    fireEvent(*view, "wkeOnURLChanged", {makeString(view->url)});
  } else if (method == "Page.domContentEventFired") {
    view->documentReady = true;
    fireEvent(*view, "wkeOnDocumentReady", {});
  } else if (method == "Page.loadEventFired") {
    view->loading = false;
    fireEvent(*view, "wkeOnLoadingFinish", {makeString(view->url), 0, makeString(L"")});
  } else if (method == "Page.javascriptDialogOpening") {
    answerDialog(*view, params);
  } else if (method == "Inspector.targetCrashed") {
    // The page's renderer died (seen now and then on a loaded machine):
    // the page is loaded again, a few times at most.
    if (view->crashReloads < 3 && !view->pageUrl.empty()) {
      ++view->crashReloads;
      setUpSession(*view, SetUpMode::sendOnly);
      resizeView(*view, view->width, view->height);
      send(*view, "Page.navigate", "{\"url\":" + quoteJson(view->pageUrl) + "}");
    }
  }
}

}  // namespace

// ---- strings ----

intptr_t makeString(const std::wstring& text) {
  keptStrings.push_back(std::make_unique<std::wstring>(text));
  if (keptStrings.size() > kKeptStrings) keptStrings.pop_front();
  return reinterpret_cast<intptr_t>(keptStrings.back().get());
}

const wchar_t* stringText(intptr_t handle) {
  for (const auto& kept : keptStrings)
    if (reinterpret_cast<intptr_t>(kept.get()) == handle) return kept->c_str();
  return L"";
}

// ---- calling the program ----

intptr_t callRoutine(void* routine, std::initializer_list<intptr_t> words) {
  if (routine == nullptr) return 0;
  using W = intptr_t;
  const W* w = words.begin();
  switch (words.size()) {
    case 0:
      return reinterpret_cast<W(CDP_API*)()>(routine)();
    case 1:
      return reinterpret_cast<W(CDP_API*)(W)>(routine)(w[0]);
    case 2:
      return reinterpret_cast<W(CDP_API*)(W, W)>(routine)(w[0], w[1]);
    case 3:
      return reinterpret_cast<W(CDP_API*)(W, W, W)>(routine)(w[0], w[1], w[2]);
    case 4:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W)>(routine)(w[0], w[1], w[2], w[3]);
    case 5:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W, W)>(routine)(w[0], w[1], w[2], w[3], w[4]);
    case 6:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W, W, W)>(routine)(w[0], w[1], w[2], w[3], w[4], w[5]);
    case 7:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W, W, W, W)>(routine)(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    default:
      return 0;
  }
}

intptr_t fireEvent(View& view, const std::string& registration, std::initializer_list<intptr_t> words) {
  auto found = view.events.find(registration);
  if (found == view.events.end() || found->second.routine == nullptr) return 0;
  std::vector<intptr_t> all = {view.handle, found->second.parameter};
  all.insert(all.end(), words.begin(), words.end());
  void* routine = found->second.routine;
  switch (all.size()) {
    case 2:
      return callRoutine(routine, {all[0], all[1]});
    case 3:
      return callRoutine(routine, {all[0], all[1], all[2]});
    case 4:
      return callRoutine(routine, {all[0], all[1], all[2], all[3]});
    case 5:
      return callRoutine(routine, {all[0], all[1], all[2], all[3], all[4]});
    case 6:
      return callRoutine(routine, {all[0], all[1], all[2], all[3], all[4], all[5]});
    case 7:
      return callRoutine(routine, {all[0], all[1], all[2], all[3], all[4], all[5], all[6]});
    default:
      return 0;
  }
}

// ---- views ----

View* findView(intptr_t handle) {
  auto found = engine().views.find(handle);
  return found != engine().views.end() ? found->second.get() : nullptr;
}

View* findViewBySession(const std::string& session) {
  for (auto& [handle, view] : engine().views)
    if (view->session == session) return view.get();
  return nullptr;
}

View* createView() {
  Engine& e = engine();
  if (!e.initialised || !e.connection.isOpen()) return nullptr;
  // A browser that has just started on a busy machine may take a while to
  // open its first tab.
  constexpr DWORD kTargetTimeoutMs = 45000;
  Json result;
  if (!e.connection.call("Target.createTarget", "{\"url\":\"about:blank\"}", {}, result, kTargetTimeoutMs))
    return nullptr;
  const std::string targetId = result["targetId"].text;
  if (!e.connection.call("Target.attachToTarget", "{\"targetId\":" + quoteJson(targetId) + ",\"flatten\":true}", {},
                         result, kTargetTimeoutMs)) {
    e.connection.send("Target.closeTarget", "{\"targetId\":" + quoteJson(targetId) + "}");
    return nullptr;
  }
  auto view = std::make_unique<View>();
  view->handle = e.nextView++;
  view->targetId = targetId;
  view->session = result["sessionId"].text;
  View& v = *view;
  e.views[v.handle] = std::move(view);

  setUpSession(v, SetUpMode::waitForAnswers);
  return &v;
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

// ---- events, on the reader thread ----

void handleEvent(Json& message) {
  const std::string method = message["method"].text;
  const std::string session = message["sessionId"].text;
  trace("event " + method + " " + session);
  if (method == "Page.screencastFrame") {
    // Acknowledged at once so the browser can prepare the next frame
    // while this one is decoded.
    engine().connection.send("Page.screencastFrameAck",
                             "{\"sessionId\":" + std::to_string(message["params"]["sessionId"].integer()) + "}",
                             session);
    queueFrame(session, message["params"]["data"].text);
    return;
  }
  if (session.empty()) return;
  static const char* const kWanted[] = {
      "Fetch.requestPaused", "Runtime.bindingCalled",        "Page.frameNavigated",    "Page.domContentEventFired",
      "Page.loadEventFired", "Page.javascriptDialogOpening", "Inspector.targetCrashed"};
  if (std::none_of(std::begin(kWanted), std::end(kWanted), [&](const char* name) { return method == name; })) return;
  auto params = std::make_shared<Json>(std::move(message));
  engine().queue.post([session, method, params] {
    if (View* view = findViewBySession(session)) onViewEvent(view->handle, method, (*params)["params"]);
  });
}

// ---- text ----

std::string utf8(const wchar_t* text) {
  if (text == nullptr || *text == 0) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

std::string utf8(const std::wstring& text) { return utf8(text.c_str()); }

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

}  // namespace cdp
