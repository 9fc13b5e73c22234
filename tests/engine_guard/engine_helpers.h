// What the engine tests need beside the program driver: JSON-RPC calls to an
// engine on any port with a secret, a slowly serving web server that honours
// Range requests, and the Linux processes of engines started in a run folder
// (Wine lists none of them; their ids come from the folder's engine.pids).
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "program_driver.h"

namespace enginetest {

int freePort();
using lktest::rpc;  // one JSON-RPC call to an engine on any port, with its secret
// The value of the last active "name=value" line of a conf file's text.
std::string confLine(const std::string& text, const std::string& name);

// The process ids a run folder's engine.pids lists, in start order.
std::vector<int> enginePids(const std::wstring& folder);
bool linuxProcessAlive(int pid);

void writeFileBytes(const std::wstring& path, const std::string& bytes);

// Serves `body` at /<name>, `bytesPerSecond` at most, honouring
// "Range: bytes=N-"; records where each request started.
class SlowServer {
 public:
  SlowServer(std::string name, std::string body, int bytesPerSecond);
  ~SlowServer();
  SlowServer(const SlowServer&) = delete;
  SlowServer& operator=(const SlowServer&) = delete;
  std::string url() const;
  std::vector<long long> starts();

 private:
  static DWORD WINAPI acceptLoop(void* self);
  static DWORD WINAPI serveOne(void* context);
  std::string name_;
  std::string body_;
  int rate_;
  uintptr_t listener_;
  int port_ = 0;
  HANDLE thread_ = nullptr;
  CRITICAL_SECTION lock_;
  std::vector<long long> starts_;
  std::atomic<bool> stopping_{false};
};

}  // namespace enginetest
