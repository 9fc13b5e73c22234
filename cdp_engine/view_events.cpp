/*
 * Takes the browser's events on the reader thread. Screencast frames are acknowledged and queued
 * there. Events without a session, and methods not on the wanted list, are dropped. The rest are
 * posted to the engine's queue, where onViewEvent finds the view and dispatches by method. The
 * handlers keep the view's state: the main world, url, title, caret, cursor, documentReady and
 * loading. They also fire the program's registered callbacks.
 */
#include "cdp_engine/view_events.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "cdp_engine/base64.h"
#include "cdp_engine/engine.h"
#include "cdp_engine/file_urls.h"
#include "cdp_engine/frames.h"
#include "cdp_engine/page_requests.h"
#include "cdp_engine/page_scripts.h"
#include "cdp_engine/text.h"
#include "cdp_engine/trace.h"
#include "cdp_engine/views.h"

namespace cdp {
namespace {

void send(View& view, const std::string& method, const std::string& params) {
  engine().connection.send(method, params, view.session);
}

void serveFile(View& view, const Json& params) {
  const std::string requestId = params["requestId"].text;
  const std::string url = params["request"]["url"].text;
  // The page's own URL is read under the name the program gave for it, which loadFile stores.
  // Every other file: URL gets a hook name built from the URL.
  const std::string path = (url == view.pageUrl && !view.pageHookPath.empty()) ? view.pageHookPath : hookPath(url);
  std::vector<uint8_t> bytes;
  trace("serve " + url + " as " + path);
  // A file the hooks cannot open fails the paused request with FileNotFound.
  if (!readThroughHooks(engine().fileSystem, path, bytes)) {
    send(view, "Fetch.failRequest", "{\"requestId\":" + quoteJson(requestId) + ",\"errorReason\":\"FileNotFound\"}");
    return;
  }
  // The whole file goes in one base64 body with status 200. Its content type comes from the URL's
  // extension.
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
    // Cancel, or closing the box, answers false.
    accept = MessageBoxW(view.host, message.c_str(), view.title.c_str(), MB_OKCANCEL) == IDOK;
  }
  // prompt: no input box of our own; the page gets its default text.
  // beforeunload: leaving is always allowed.
  send(view, "Page.handleJavaScriptDialog", std::string("{\"accept\":") + (accept ? "true" : "false") + "}");
}

void onBinding(View& view, const Json& params) {
  const std::string& name = params["name"].text;
  const std::string& payload = params["payload"].text;
  trace("binding " + name + " " + payload.substr(0, 200));
  if (name == kNavigateBinding) {
    // Frames and other worlds share the binding; only the document itself
    // speaks for the view.
    if (params["executionContextId"].integer() == view.mainWorld) onNavigationStopped(view, payload);
    return;
  }
  if (name == kTitleBinding) {
    view.title = wide(payload);
    fireEvent(view, "wkeOnTitleChanged", {makeString(view.title)});
  } else if (name == kCaretBinding) {
    int x = 0, y = 0, w = 1, h = 16;
    // The caret changes only when all four numbers parse. For example, "10,20,1,16" is stored as x
    // 10, y 20, width 1 and height 16.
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
  } else if (method == "Runtime.executionContextCreated") {
    const Json& context = params["context"];
    // Only the default world of the frame whose id equals the target's id is taken. Isolated
    // worlds and child frames are not.
    if (context["auxData"]["isDefault"].boolean && context["auxData"]["frameId"].text == view->targetId)
      view->mainWorld = context["id"].integer();
  } else if (method == "Page.frameNavigated") {
    // Child frames carry a parentId, so their navigations change nothing.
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
  } else if (method == "Page.frameRequestedNavigation") {
    onNavigationRequested(*view, params);
  } else if (method == "Page.fileChooserOpened") {
    onFileChooserOpened(*view, params);
  } else if (method == "Inspector.targetCrashed") {
    // The page's renderer died (seen now and then on a loaded machine).
    reloadCrashedPage(*view);
  }
}

}  // namespace

void handleEvent(Json& message) {
  const std::string method = message["method"].text;
  const std::string session = message["sessionId"].text;
  trace("event " + method + " " + session);
  // The ack's sessionId is the frame's number from params. It is not the message's session.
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
  // Each method onViewEvent handles must be listed here; a method left out never reaches it.
  static const char* const kWanted[] = {
      "Fetch.requestPaused", "Runtime.bindingCalled",        "Page.frameNavigated",    "Page.domContentEventFired",
      "Page.loadEventFired", "Page.javascriptDialogOpening", "Inspector.targetCrashed", "Page.frameRequestedNavigation",
      "Page.fileChooserOpened", "Runtime.executionContextCreated"};
  if (std::none_of(std::begin(kWanted), std::end(kWanted), [&](const char* name) { return method == name; })) return;
  // The message is moved into a shared pointer so the posted job can hold it. The caller's message
  // is left moved-from.
  auto params = std::make_shared<Json>(std::move(message));
  engine().queue.post([session, method, params] {
    // The view is looked up again when the job runs. If it was destroyed in between, the event is
    // dropped.
    if (View* view = findViewBySession(session)) onViewEvent(view->handle, method, (*params)["params"]);
  });
}

}  // namespace cdp
