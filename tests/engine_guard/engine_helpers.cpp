/*
 * Support code for the engine tests: a free loopback port, values read from conf text and
 * engine.pids, a /proc liveness check, a file writer, and SlowServer. SlowServer's constructor
 * opens a loopback listener and starts acceptLoop, which hands each connection to a detached
 * serveOne thread. serveOne records the requested start in starts_ under lock_ and streams the
 * body in tenth-second slices. The destructor sets stopping_ and closes the listener, which makes
 * accept fail and ends acceptLoop, before lock_ is deleted.
 */
#include "engine_helpers.h"

#include <winsock2.h>

#include "program_driver.h"

namespace enginetest {

using lktest::sendAll;
using lktest::listenLoopback;

// listenLoopback reports the chosen port through its argument. Closing the socket frees the port
// to be bound again, and 0 means no listener could be opened.
int freePort() {
  int port = 0;
  SOCKET s = listenLoopback(port);
  if (s == INVALID_SOCKET) return 0;
  closesocket(s);
  return port;
}

// A trailing CR is stripped so CRLF text matches, and each line starting with name and '='
// overwrites value. For "a=1\r\na=2" and name "a" the result is "2"; a line "ab=3" does not match,
// and no match gives an empty string.
std::string confLine(const std::string& text, const std::string& name) {
  std::string value;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(name + "=", 0) == 0) value = line.substr(name.size() + 1);
    begin = end + 1;
  }
  return value;
}

std::vector<int> enginePids(const std::wstring& folder) {
  std::vector<int> pids;
  std::string text = lktest::readFile(folder + L"\\engine.pids");
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) break;  // a line still being written
    if (end > begin) pids.push_back(std::atoi(text.substr(begin, end - begin).c_str()));
    begin = end + 1;
  }
  return pids;
}

// An empty read counts as not alive, and so does a zombie state line, so a process that has exited
// but not been reaped is already reported dead.
bool linuxProcessAlive(int pid) {
  std::string status = lktest::readFile(lktest::dosPath("/proc/" + std::to_string(pid) + "/status"));
  return !status.empty() && status.find("State:\tZ") == std::string::npos;
}


void writeFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// ---- slow server ----

namespace {
struct Request {
  SlowServer* server;
  SOCKET client;
};
}  // namespace

SlowServer::SlowServer(std::string name, std::string body, int bytesPerSecond)
    : name_(std::move(name)), body_(std::move(body)), rate_(bytesPerSecond), listener_(~uintptr_t(0)) {
  InitializeCriticalSection(&lock_);
  SOCKET s = listenLoopback(port_);
  if (s == INVALID_SOCKET) return;
  listener_ = static_cast<uintptr_t>(s);
  thread_ = CreateThread(nullptr, 0, acceptLoop, this, 0, nullptr);
}

SlowServer::~SlowServer() {
  stopping_ = true;
  if (listener_ != ~uintptr_t(0)) closesocket(static_cast<SOCKET>(listener_));
  if (thread_) {
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
  }
  Sleep(300);  // connections see stopping_ within a slice
  DeleteCriticalSection(&lock_);
}

std::string SlowServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name_; }

// Copied under lock_ because worker threads append to starts_ concurrently.
std::vector<long long> SlowServer::starts() {
  EnterCriticalSection(&lock_);
  std::vector<long long> copy = starts_;
  LeaveCriticalSection(&lock_);
  return copy;
}

DWORD WINAPI SlowServer::acceptLoop(void* self) {
  auto* server = static_cast<SlowServer*>(self);
  for (;;) {
    SOCKET client = accept(static_cast<SOCKET>(server->listener_), nullptr, nullptr);
    if (client == INVALID_SOCKET) return 0;
    // serveOne copies and deletes the heap Request. Closing the thread handle at once leaves the
    // worker detached.
    HANDLE worker = CreateThread(nullptr, 0, serveOne, new Request{server, client}, 0, nullptr);
    if (worker) CloseHandle(worker);
  }
}

DWORD WINAPI SlowServer::serveOne(void* context) {
  Request request = *static_cast<Request*>(context);
  delete static_cast<Request*>(context);
  SlowServer* server = request.server;
  std::string head;
  char buffer[4096];
  int got;
  while (head.find("\r\n\r\n") == std::string::npos && (got = recv(request.client, buffer, sizeof buffer, 0)) > 0)
    head.append(buffer, static_cast<size_t>(got));
  const long long size = static_cast<long long>(server->body_.size());
  long long start = 0;
  size_t range = head.find("Range: bytes=");
  if (range == std::string::npos) range = head.find("range: bytes=");
  // 13 is the length of "Range: bytes=", so "Range: bytes=1000-" gives 1000. A start below 0 or
  // past the size falls back to 0, but a start equal to the size is kept and gives an empty body.
  if (range != std::string::npos) start = std::atoll(head.c_str() + range + 13);
  if (start < 0 || start > size) start = 0;
  EnterCriticalSection(&server->lock_);
  server->starts_.push_back(start);
  LeaveCriticalSection(&server->lock_);
  // Any Range header gets a 206: a 5000-byte body from 1000 says "bytes 1000-4999/5000" with
  // Content-Length 4000.
  std::string reply = range != std::string::npos ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                                       std::to_string(start) + "-" + std::to_string(size - 1) + "/" +
                                                       std::to_string(size) + "\r\n"
                                                 : std::string("HTTP/1.1 200 OK\r\n");
  reply += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\nContent-Length: " +
           std::to_string(size - start) + "\r\nConnection: close\r\n\r\n";
  bool ok = sendAll(request.client, reply);
  // Slices of a tenth of a second at the chosen rate.
  const long long slice = std::max(1, server->rate_ / 10);
  // At 2000 bytes per second a slice is 200 bytes per 100 ms, and any rate below 20 sends one byte
  // per slice. The loop also stops on a failed send or once stopping_ is set.
  for (long long at = start; ok && at < size && !server->stopping_; at += slice) {
    long long length = std::min(slice, size - at);
    ok = sendAll(request.client, server->body_.substr(static_cast<size_t>(at), static_cast<size_t>(length)));
    Sleep(100);
  }
  shutdown(request.client, SD_SEND);
  closesocket(request.client);
  return 0;
}

}  // namespace enginetest
