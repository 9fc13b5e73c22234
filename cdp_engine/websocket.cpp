/*
 * Implements a WebSocket client on a loopback TCP port. connect sends the HTTP upgrade request and
 * keeps any bytes read past the 101 response in pending_. sendText sends each message as one
 * masked final frame through sendFrame, which holds sendLock_ so frames from different threads
 * never interleave. receive parses frames through readExact, which drains pending_ before reading
 * the socket; it answers pings and joins fragments into one message.
 */
#include "cdp_engine/websocket.h"

#include <ws2tcpip.h>

#include <cstring>
#include <random>
#include <vector>

#include "cdp_engine/base64.h"

namespace cdp {
namespace {

enum Opcode : uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// A protocol message larger than this means a broken peer, not a page.
constexpr uint64_t kMaxMessage = 256ull * 1024 * 1024;

// Runs WSAStartup on the first call only, through a function-local static that C++ initialises
// once. A failure is remembered, so every later connect fails too.
bool winsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

// Loops because send may accept fewer bytes than asked. Each call gets at most 1 MiB, so the count
// fits send's int.
bool sendAll(SOCKET socket, const char* data, size_t size) {
  while (size > 0) {
    int chunk = static_cast<int>(size > (1 << 20) ? (1 << 20) : size);
    int sent = ::send(socket, data, chunk, 0);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

WebSocket::~WebSocket() { close(); }

bool WebSocket::connect(int port, const std::string& path) {
  if (!winsockReady()) return false;
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return false;
  }
  BOOL noDelay = TRUE;  // input events are small and must not wait
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);

  uint8_t nonce[16];
  std::random_device random;
  for (uint8_t& byte : nonce) byte = static_cast<uint8_t>(random());
  std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + encodeBase64(nonce, sizeof nonce) +
      "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (!sendAll(s, request.data(), request.size())) {
    closesocket(s);
    return false;
  }
  std::string response;
  char buffer[4096];
  size_t end;
  // Reads until the blank line that ends the response headers; a peer that closes, or sends over
  // 64 KiB without one, fails the connect.
  while ((end = response.find("\r\n\r\n")) == std::string::npos) {
    int got = ::recv(s, buffer, sizeof buffer, 0);
    if (got <= 0 || response.size() > 64 * 1024) {
      closesocket(s);
      return false;
    }
    response.append(buffer, static_cast<size_t>(got));
  }
  if (response.compare(0, 12, "HTTP/1.1 101") != 0) {
    closesocket(s);
    return false;
  }
  // Bytes after the four-byte header terminator already belong to the frame stream; readExact
  // serves them first, so dropping them would break frame parsing.
  pending_ = response.substr(end + 4);
  socket_ = s;
  return true;
}

void WebSocket::close() {
  std::lock_guard<std::mutex> lock(sendLock_);
  if (socket_ == INVALID_SOCKET) return;
  // shutdown wakes a receive blocked in another thread; the socket itself is
  // closed by the destructor's caller once that thread has ended.
  shutdown(socket_, SD_BOTH);
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
}

bool WebSocket::sendText(const std::string& message) { return sendFrame(kText, message.data(), message.size()); }

bool WebSocket::sendFrame(uint8_t opcode, const char* payload, size_t size) {
  std::lock_guard<std::mutex> lock(sendLock_);
  if (socket_ == INVALID_SOCKET) return false;
  std::vector<char> frame;
  frame.reserve(size + 14);
  frame.push_back(static_cast<char>(0x80 | opcode));
  // The length takes its shortest form: under 126 in the second byte itself, up to 65535 as 126
  // plus two big-endian bytes, otherwise 127 plus eight. For example, 300 bytes gives 0xFE 0x01
  // 0x2C.
  if (size < 126) {
    frame.push_back(static_cast<char>(0x80 | size));
  } else if (size < 65536) {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(size >> 8));
    frame.push_back(static_cast<char>(size & 0xFF));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((uint64_t(size) >> shift) & 0xFF));
  }
  // A client must mask what it sends; the mask need not be secret on the
  // loopback, only present.
  static thread_local std::minstd_rand generator(GetTickCount() ^ GetCurrentThreadId());
  uint8_t mask[4];
  for (uint8_t& byte : mask) byte = static_cast<uint8_t>(generator());
  frame.insert(frame.end(), mask, mask + 4);
  size_t start = frame.size();
  frame.insert(frame.end(), payload, payload + size);
  // Each payload byte is XORed with mask byte i mod 4; the mask itself goes out in clear before
  // the payload.
  for (size_t i = 0; i < size; ++i) frame[start + i] ^= static_cast<char>(mask[i & 3]);
  return sendAll(socket_, frame.data(), frame.size());
}

// Blocks until exactly size bytes are in the buffer, taking from pending_ first; returns false on
// a closed or failed socket.
bool WebSocket::readExact(char* buffer, size_t size) {
  if (!pending_.empty()) {
    size_t take = pending_.size() < size ? pending_.size() : size;
    memcpy(buffer, pending_.data(), take);
    pending_.erase(0, take);
    buffer += take;
    size -= take;
  }
  SOCKET s = socket_;
  while (size > 0) {
    if (s == INVALID_SOCKET) return false;
    int got = ::recv(s, buffer, static_cast<int>(size > (1 << 20) ? (1 << 20) : size), 0);
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WebSocket::receive(std::string& message) {
  message.clear();
  for (;;) {
    uint8_t head[2];
    if (!readExact(reinterpret_cast<char*>(head), 2)) return false;
    bool final = (head[0] & 0x80) != 0;
    uint8_t opcode = head[0] & 0x0F;
    bool masked = (head[1] & 0x80) != 0;
    uint64_t length = head[1] & 0x7F;
    if (length == 126) {
      uint8_t extended[2];
      if (!readExact(reinterpret_cast<char*>(extended), 2)) return false;
      length = (extended[0] << 8) | extended[1];
    } else if (length == 127) {
      uint8_t extended[8];
      if (!readExact(reinterpret_cast<char*>(extended), 8)) return false;
      length = 0;
      for (uint8_t byte : extended) length = (length << 8) | byte;
    }
    // The frame length is tested alone first, which keeps a huge 64-bit length from overflowing
    // the sum with the message so far.
    if (length > kMaxMessage || message.size() + length > kMaxMessage) return false;
    uint8_t mask[4] = {};
    if (masked && !readExact(reinterpret_cast<char*>(mask), 4)) return false;
    std::string payload(static_cast<size_t>(length), '\0');
    if (length > 0 && !readExact(payload.data(), payload.size())) return false;
    if (masked)
      for (size_t i = 0; i < payload.size(); ++i) payload[i] ^= static_cast<char>(mask[i & 3]);

    // A ping is answered with a pong carrying the same payload. Text, binary and continuation
    // payloads append until a frame with FIN set; a close or any other opcode returns false.
    switch (opcode) {
      case kPing:
        sendFrame(kPong, payload.data(), payload.size());
        continue;
      case kPong:
        continue;
      case kClose:
        return false;
      case kText:
      case kBinary:
      case kContinuation:
        message += payload;
        if (final) return true;
        continue;
      default:
        return false;
    }
  }
}

}  // namespace cdp
