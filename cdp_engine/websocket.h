// A WebSocket client (RFC 6455) over Winsock, enough for the DevTools
// protocol: one connection to the loopback, text messages both ways.
//
// One thread reads (receive), any thread may send (sends are serialised).
// close() from another thread makes a blocked receive return false.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace cdp {

class WebSocket {
 public:
  WebSocket() = default;
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Connects to 127.0.0.1:port and upgrades the request for `path`.
  bool connect(int port, const std::string& path);
  bool sendText(const std::string& message);
  // The next whole text message; false when the connection is gone.
  bool receive(std::string& message);
  // Shuts the connection down; a blocked receive returns false.
  void close();
  bool connected() const { return socket_ != INVALID_SOCKET; }

 private:
  bool sendFrame(uint8_t opcode, const char* payload, size_t size);
  bool readExact(char* buffer, size_t size);

  SOCKET socket_ = INVALID_SOCKET;
  std::mutex sendLock_;
  std::string pending_;  // bytes read past the upgrade response
};

}  // namespace cdp
