/*
 * Runs one DevTools session. open connects the socket and starts a reader thread. send and call
 * each build a JSON command whose id is taken under lock_. readLoop routes each incoming message:
 * a reply's id is matched first against waiters_ (blocked calls, woken through replied_) and then
 * against handlers_ (one-shot callbacks); a message without an id goes to the event handler. When
 * receiving stops, lost_ is set under the lock so that pending and later calls fail, and onLost
 * runs unless close() began the shutdown.
 */
#include "cdp_engine/connection.h"

#include "cdp_engine/trace.h"

namespace cdp {

bool Connection::open(int port, const std::string& path, EventHandler onEvent, LostHandler onLost) {
  if (!socket_.connect(port, path)) return false;
  onEvent_ = std::move(onEvent);
  onLost_ = std::move(onLost);
  closing_ = false;
  lost_ = false;
  // The reader starts only after both handlers and the flags are stored, so its first message
  // never meets an empty or stale handler.
  reader_ = std::thread([this] { readLoop(); });
  return true;
}

void Connection::close() {
  // closing_ is set before the socket closes so that readLoop, ended by the closed socket, does
  // not report a loss. The join comes before the maps are cleared because the reader uses them.
  closing_ = true;
  socket_.close();
  if (reader_.joinable()) reader_.join();
  std::lock_guard<std::mutex> lock(lock_);
  waiters_.clear();
  handlers_.clear();
}

void Connection::send(const std::string& method, const std::string& params, const std::string& session,
                      ReplyHandler onReply) {
  int id;
  {
    std::lock_guard<std::mutex> lock(lock_);
    id = nextId_++;
    // The handler is stored before sendText, so even an immediate reply finds it. Without a
    // handler the reply is dropped by readLoop.
    if (onReply) handlers_[id] = std::move(onReply);
  }
  std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":" + quoteJson(method) + ",\"params\":" + params;
  if (!session.empty()) message += ",\"sessionId\":" + quoteJson(session);
  message += "}";
  socket_.sendText(message);
}

bool Connection::call(const std::string& method, const std::string& params, const std::string& session, Json& result,
                      DWORD timeoutMs) {
  auto waiter = std::make_shared<Waiter>();
  int id;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // After a loss nothing would ever answer, so the call fails at once instead of waiting out the
    // whole timeout.
    if (lost_) return false;
    id = nextId_++;
    waiters_[id] = waiter;
  }
  std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":" + quoteJson(method) + ",\"params\":" + params;
  if (!session.empty()) message += ",\"sessionId\":" + quoteJson(session);
  message += "}";
  bool sent = socket_.sendText(message);

  std::unique_lock<std::mutex> lock(lock_);
  // When sendText fails the wait is skipped and done stays false, so the trace reports a timeout.
  // The predicate also ends the wait when the reader sets lost_.
  if (sent) replied_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiter->done || lost_; });
  // The waiter is removed whatever the outcome, so a reply arriving after the timeout matches
  // neither map and is dropped.
  waiters_.erase(id);
  if (!waiter->done || !waiter->ok) {
    trace("call " + method + (waiter->done ? " failed" : " timed out"));
    return false;
  }
  result = std::move(waiter->result);
  return true;
}

void Connection::readLoop() {
  std::string text;
  while (socket_.receive(text)) {
    Json message;
    if (!parseJson(text, message) || message.kind != Json::Kind::Object) continue;
    if (message.has("id")) {
      int id = static_cast<int>(message["id"].integer());
      ReplyHandler handler;
      {
        std::lock_guard<std::mutex> lock(lock_);
        // notify_all wakes every blocked call; each one checks only its own waiter's done flag.
        if (auto found = waiters_.find(id); found != waiters_.end()) {
          found->second->done = true;
          found->second->ok = !message.has("error");
          found->second->result = message["result"];
          replied_.notify_all();
          continue;
        }
        if (auto found = handlers_.find(id); found != handlers_.end()) {
          handler = std::move(found->second);
          handlers_.erase(found);
        }
      }
      // The handler runs after the lock is released, so it can call send, which takes lock_ again,
      // without deadlocking the non-recursive mutex.
      if (handler) handler(message);
    } else if (onEvent_) {
      onEvent_(message);
    }
  }
  {
    std::lock_guard<std::mutex> lock(lock_);
    lost_ = true;
    replied_.notify_all();
  }
  if (!closing_ && onLost_) onLost_();
}

}  // namespace cdp
