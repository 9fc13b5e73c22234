// The bridge's messages: taking them from the transport, checking them,
// handing them to their handlers and answering the page.
#include "bridge/bridge.h"

#include <deque>
#include <map>

namespace bridge {
namespace {

constexpr size_t kMaxHeldEvents = 100;
constexpr size_t kMaxPendingMessages = 100;
constexpr size_t kMaxActionName = 64;
constexpr size_t kMaxPingText = 1000;
// Ids are counted by the page; JavaScript numbers stay exact up to 2^53.
constexpr uint64_t kMaxId = (1ULL << 53);

struct Message {
  uint64_t id = 0;
  std::string action;
  Json args;
};

struct State {
  std::map<std::string, BridgeHandler> handlers;
  std::deque<Message> pending;
  std::deque<std::string> heldEvents;  // scripts, sent when the page is ready
  ScriptSink sink;
  bool ready = false;
  bool handling = false;
};

State& state() {
  static State s;
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False for a broken escape: such a message is not the page's.
bool percentDecode(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

bool startsWithScheme(const std::string& url) {
  const size_t n = sizeof kScheme - 1;
  if (url.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// Compares every byte whatever the first difference, so the time taken
// tells nothing about the key.
bool sameKey(const std::string& given, const std::string& key) {
  if (key.empty() || given.size() != key.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < key.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ key[i]);
  return difference == 0;
}

bool validActionName(const std::string& name) {
  if (name.empty() || name.size() > kMaxActionName) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// JSON as a script literal: ASCII only (\u escapes), so no conversion on the
// way to the engine can change it; bytes that are not UTF-8 become U+FFFD.
std::string scriptLiteral(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

void runScript(const std::string& script) {
  if (state().sink) state().sink(script);
}

std::string receiveScript(const Json& message) {
  return "window.larkspanHost&&window.larkspanHost.receive(" + scriptLiteral(message) + ")";
}

void answer(uint64_t id, const BridgeAnswer& result) {
  Json message = {{"reply", id}, {"ok", result.ok}};
  if (result.ok)
    message["result"] = result.result;
  else
    message["error"] = result.error;
  runScript(receiveScript(message));
}

void flushHeldEvents() {
  State& s = state();
  while (s.ready && !s.heldEvents.empty()) {
    std::string script = std::move(s.heldEvents.front());
    s.heldEvents.pop_front();
    runScript(script);
  }
}

}  // namespace

void registerOwnActions() {
  // The page says it has set up its receiver: events may flow.
  registerBridgeAction("ready", [](const Json&) {
    state().ready = true;
    return BridgeAnswer::success();
  });
  // An echo, for the page and the tests to see the bridge work.
  registerBridgeAction("ping", [](const Json& args) {
    const Json* text = args.contains("text") ? &args["text"] : nullptr;
    if (text == nullptr || !text->is_string()) return BridgeAnswer::failure("参数 text 应为文字");
    if (text->get_ref<const std::string&>().size() > kMaxPingText) return BridgeAnswer::failure("参数 text 太长");
    return BridgeAnswer::success({{"text", *text}});
  });
}

void registerBridgeAction(const std::string& action, BridgeHandler handler) {
  state().handlers[action] = std::move(handler);
}

void setScriptSink(ScriptSink sink) { state().sink = std::move(sink); }

void sendToPage(const std::string& event, const Json& data) {
  State& s = state();
  std::string script = receiveScript({{"event", event}, {"data", data}});
  if (s.ready) {
    runScript(script);
    return;
  }
  if (s.heldEvents.size() >= kMaxHeldEvents) s.heldEvents.pop_front();
  s.heldEvents.push_back(std::move(script));
}

bool acceptNavigation(const std::string& url, const std::string& documentUrl) {
  if (!startsWithScheme(url)) return false;
  // From here on the navigation is the bridge's and is cancelled, taken or not.
  if (url.size() > kMaxMessageBytes) return true;
  if (documentUrl != kPageUrl) return true;
  std::string text;
  if (!percentDecode(url.substr(sizeof kScheme - 1), text)) return true;
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return true;
  const Json* key = message.contains("key") ? &message["key"] : nullptr;
  if (key == nullptr || !key->is_string() || !sameKey(key->get_ref<const std::string&>(), bridgeKey())) return true;
  const Json* id = message.contains("id") ? &message["id"] : nullptr;
  if (id == nullptr || !id->is_number_unsigned() || id->get<uint64_t>() > kMaxId) return true;
  State& s = state();
  if (s.pending.size() >= kMaxPendingMessages) return true;
  Message taken;
  taken.id = id->get<uint64_t>();
  const Json* action = message.contains("action") ? &message["action"] : nullptr;
  taken.action = action != nullptr && action->is_string() ? action->get<std::string>() : std::string();
  if (message.contains("args"))
    taken.args = std::move(message["args"]);
  else
    taken.args = Json::object();
  s.pending.push_back(std::move(taken));
  return true;
}

void handlePendingMessages() {
  State& s = state();
  // A handler's message box runs a message loop that may come back here;
  // the outer call goes on with the queue in order.
  if (s.handling) return;
  s.handling = true;
  while (!s.pending.empty()) {
    Message message = std::move(s.pending.front());
    s.pending.pop_front();
    BridgeAnswer result;
    auto handler = s.handlers.find(message.action);
    if (!validActionName(message.action) || handler == s.handlers.end())
      result = BridgeAnswer::failure("程序不支持这个操作");
    else if (!message.args.is_object())
      result = BridgeAnswer::failure("操作的参数无效");
    else
      result = BridgeHandler(handler->second)(message.args);
    answer(message.id, result);
    flushHeldEvents();
  }
  s.handling = false;
}

bool pageReady() { return state().ready; }

void resetBridge() {
  State& s = state();
  s.handlers.clear();
  s.pending.clear();
  s.heldEvents.clear();
  s.ready = false;
  s.handling = false;
  registerOwnActions();
}

}  // namespace bridge
