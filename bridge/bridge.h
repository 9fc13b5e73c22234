// The bridge between the page and the program.
//
// Page -> program: the page navigates its own document to
//   larkspan:<percent-encoded JSON>   {"key": k, "id": n, "action": "name", "args": {...}}
// The navigation is caught in the engine's navigation event and cancelled.
// A message is taken only when the view shows the program's own page
// (file:///index.html, served from the store), is at most kMaxMessageBytes
// long and carries this run's key; anything else is dropped unanswered.
// Taken messages are handled later on the GUI thread, outside the engine's
// callback (handlers may show message boxes), and always answered:
//   larkspanHost.receive({"reply": n, "ok": true, "result": ...})
//   larkspanHost.receive({"reply": n, "ok": false, "error": "中文说明"})
// Program -> page events: larkspanHost.receive({"event": "name", "data": {...}}),
// held back until the page has said "ready".
//
// Every handler checks every argument it uses; texts inside messages are
// UTF-8, as JSON's own. The actions and events are listed in README.md.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

class BrowserView;

namespace bridge {

using Json = nlohmann::json;

inline constexpr char kScheme[] = "larkspan:";
inline constexpr char kPageUrl[] = "file:///index.html";
inline constexpr size_t kMaxMessageBytes = 64 * 1024;

struct BridgeAnswer {
  bool ok = true;
  Json result;        // when ok
  std::string error;  // when not: a Chinese text fit to show, UTF-8

  static BridgeAnswer success(Json result = nullptr) { return {true, std::move(result), {}}; }
  static BridgeAnswer failure(std::string utf8Text) { return {false, nullptr, std::move(utf8Text)}; }
};

// Gets the message's "args" object (an empty object when it had none).
using BridgeHandler = std::function<BridgeAnswer(const Json& args)>;

// Registers the handler of `action`, replacing an earlier one.
void registerBridgeAction(const std::string& action, BridgeHandler handler);

// Sends an event to the page; held until the page is ready.
void sendToPage(const std::string& event, const Json& data);

// How scripts reach the page: by default the view's runJS. Tests put their
// own here.
using ScriptSink = std::function<void(const std::string& asciiScript)>;
void setScriptSink(ScriptSink sink);

// This run's key, 32 hexadecimal digits from the system's random source; ""
// when the system gave none (every message is then refused).
const std::string& bridgeKey();

// The transport's entry: a navigation of the view to `url` while it shows
// `documentUrl` (both UTF-8). True when the URL is the bridge's (the
// navigation must be cancelled), whether or not the message was taken.
bool acceptNavigation(const std::string& url, const std::string& documentUrl);
// Handles the messages taken so far, in order. Runs by itself from the GUI
// thread's message loop once the bridge is installed.
void handlePendingMessages();

// Whether the page has said it is ready for events.
bool pageReady();
// Back to the start: no page, no pending messages or events, no handlers
// but the bridge's own (tests, and a page that is loaded anew).
void resetBridge();

// Registers the bridge's own actions: "ready" (the page takes events from
// now on) and "ping" (answers {"text": args.text}).
void registerOwnActions();

// Registers the navigation handler on the view, the bridge's own actions and
// the key as the host value "key". Call after the view exists, before the
// page is loaded.
void installBridge(BrowserView& view);

}  // namespace bridge
