/*
 * Speaks just enough HTTP and JSON-RPC over a loopback TCP socket to probe the engine's port and
 * to send one call without parameters. Socket closes its handle when it leaves scope. Both public
 * calls connect through connectLoopback, which bounds the connect with select. callEngine then
 * writes a POST with "Connection: close" and reads until the server closes, the time runs out or
 * more than 64 KiB have arrived. Success is a substring match on "result":"OK".
 */
#include "app/engine_rpc.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>

namespace {

bool winsockReady() {
  // The static initialiser runs once per process. If WSAStartup fails, every later Socket is
  // invalid and both public calls return false.
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

class Socket {
 public:
  Socket() : socket_(winsockReady() ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET) {}
  ~Socket() {
    if (valid()) closesocket(socket_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool valid() const { return socket_ != INVALID_SOCKET; }
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_;
};

// For example, 2500 ms gives tv_sec 2 and tv_usec 500000.
timeval timeoutOf(unsigned ms) {
  timeval limit;
  limit.tv_sec = static_cast<long>(ms / 1000);
  limit.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return limit;
}

// Connects without blocking longer than `timeoutMs`; the socket is left blocking.
bool connectLoopback(const Socket& socket, int port, unsigned timeoutMs) {
  if (!socket.valid() || port <= 0 || port > 65535) return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  u_long nonBlocking = 1;
  // Without blocking, connect returns WSAEWOULDBLOCK at once instead of waiting the system's own
  // connect timeout. Winsock reports a failed connect in the exception set and a completed one in
  // the write set.
  ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
  bool connected = connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket.get(), &writable);
    FD_SET(socket.get(), &failed);
    timeval limit = timeoutOf(timeoutMs);
    // select returns 0 on timeout, which counts as not connected.
    connected = select(0, nullptr, &writable, &failed, &limit) > 0 && FD_ISSET(socket.get(), &writable) &&
                !FD_ISSET(socket.get(), &failed);
  }
  nonBlocking = 0;
  // Blocking again, so that send and recv obey SO_SNDTIMEO and SO_RCVTIMEO.
  ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
  return connected;
}

std::string jsonString(const AnsiText& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

}  // namespace

bool rpcPortAnswers(int port, unsigned timeoutMs) {
  Socket socket;
  return connectLoopback(socket, port, timeoutMs);
}

std::string rpcRequestBody(const AnsiText& method, const AnsiText& secret) {
  // The secret goes as the bytes the conf holds: the engine compares it with
  // exactly those bytes.
  std::string body = "{\"jsonrpc\":\"2.0\",\"id\":\"larkspan\",\"method\":";
  body += jsonString(method);
  body += ",\"params\":[";
  // For example:
  // {"jsonrpc":"2.0","id":"larkspan","method":"aria2.saveSession","params":["token:abc"]}. An
  // empty secret gives "params":[].
  if (!secret.empty()) body += jsonString("token:" + secret);
  body += "]}";
  return body;
}

bool callEngine(int port, const AnsiText& secret, const AnsiText& method, unsigned timeoutMs) {
  Socket socket;
  const DWORD begin = GetTickCount();
  if (!connectLoopback(socket, port, timeoutMs)) return false;
  DWORD left = timeoutMs;
  // On Windows these options take a DWORD of milliseconds. They bound each single send or recv,
  // while the loop below bounds the total read time.
  setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&left), sizeof(left));
  setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&left), sizeof(left));

  const std::string body = rpcRequestBody(method, secret);
  const std::string request = "POST /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
  size_t sent = 0;
  while (sent < request.size()) {
    int put = send(socket.get(), request.data() + sent, static_cast<int>(request.size() - sent), 0);
    if (put <= 0) return false;
    sent += static_cast<size_t>(put);
  }
  std::string answer;
  char buffer[2048];
  // The unsigned subtraction stays right when GetTickCount wraps.
  while (GetTickCount() - begin < timeoutMs) {
    int got = recv(socket.get(), buffer, sizeof(buffer), 0);
    if (got <= 0) break;  // closed, or the time ran out
    answer.append(buffer, static_cast<size_t>(got));
    if (answer.size() > 64 * 1024) break;
  }
  // The search covers headers and body alike; the HTTP status line is not read.
  return answer.find("\"result\":\"OK\"") != std::string::npos;
}
