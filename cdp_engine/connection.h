// A DevTools protocol session over one WebSocket to the browser.
//
// Commands carry increasing ids; "sessionId" routes a command to one page
// target (flat sessions). A reader thread receives every message: replies go
// to whoever waits for them or to the handler given with the command, events
// to the event handler. Both handlers run on the reader thread; they hand
// their work to the GUI thread themselves (see gui_queue.h).
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cdp_engine/json.h"
#include "cdp_engine/websocket.h"

namespace cdp {

class Connection {
 public:
  using EventHandler = std::function<void(Json& message)>;
  using ReplyHandler = std::function<void(const Json& reply)>;
  using LostHandler = std::function<void()>;

  Connection() = default;
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // `onLost` runs on the reader thread when the browser ends the
  // connection (it closed or died), never after close().
  bool open(int port, const std::string& path, EventHandler onEvent, LostHandler onLost = {});
  void close();
  bool isOpen() const { return socket_.connected(); }

  // Sends a command without waiting; `params` is a JSON object text. The
  // reply, if a handler is given, reaches it on the reader thread.
  void send(const std::string& method, const std::string& params = "{}", const std::string& session = {},
            ReplyHandler onReply = {});
  // Sends a command and waits for its reply; false on an error reply, a
  // lost connection or when `timeoutMs` passes. Only for commands the
  // browser answers without help from this thread (never a navigation,
  // whose file requests this thread serves).
  bool call(const std::string& method, const std::string& params, const std::string& session, Json& result,
            DWORD timeoutMs = 10000);

 private:
  struct Waiter {
    bool done = false;
    bool ok = false;
    Json result;
  };

  void readLoop();

  WebSocket socket_;
  std::thread reader_;
  EventHandler onEvent_;
  LostHandler onLost_;
  std::atomic<bool> closing_{false};
  std::mutex lock_;
  std::condition_variable replied_;
  int nextId_ = 1;
  std::map<int, std::shared_ptr<Waiter>> waiters_;
  std::map<int, ReplyHandler> handlers_;
  bool lost_ = false;
};

}  // namespace cdp
