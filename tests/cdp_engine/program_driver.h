// Drives Larkspan.exe with the DevTools engine from a test in the same Wine
// prefix: a run folder of its own, the program's main window, real input
// messages posted to it, and a DevTools session of the test's own on the page
// the engine shows, to read the page's state.
//
//   RunFolder folder({.withDownloadEngine = true});
//   Program program(folder);                  // started, main window found
//   PageProbe page;                            // attached to file:///index.html
//   program.click(page.center("[data-action=\"new\"]"));
//   page.evaluate("document.title")  -> "Larkspan"
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cdp_engine/connection.h"

namespace lktest {

// The Windows name of a Linux path ("/usr/bin/chromium" -> "Z:\usr\bin\chromium").
std::wstring dosPath(const std::string& unixPath);
// The Linux name of a Windows path; empty outside Wine.
std::string unixName(const std::wstring& path);
std::wstring widen(const std::string& utf8);
// The browser these tests run the engine with: LK_TEST_BROWSER (a Linux
// path) when set, else whatever the engine finds itself; empty when neither
// Debian browser is installed.
std::string testBrowser();
// What the program's environment needs for that browser.
std::vector<std::wstring> browserEnvironment();

// The engine's browser of this prefix: its main process (the one started
// with our profile) and every process below it, from /proc through Z:.
struct BrowserTree {
  int mainProcess = 0;
  std::string mainCommand;
  int processes = 0;
};
BrowserTree browserTree();
// Ends a Linux process (kill -9): Wine has no handle on the browser.
bool killLinuxProcess(int pid);
bool fileExists(const std::wstring& path);
std::string readFile(const std::wstring& path);
// Asks `condition` every 200 ms until it holds or `timeoutMs` have passed.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs);
// Winsock started (once per process).
bool winsockReady();
// A TCP connection to 127.0.0.1:`port` that waits at most 20 s for an answer
// (a SOCKET; INVALID_SOCKET when nothing listens), and a whole send on it.
uintptr_t connectLoopback(int port);
bool sendAll(uintptr_t socket, const std::string& data);
// A socket listening on 127.0.0.1 at a port the system chose (`port`), or INVALID_SOCKET.
uintptr_t listenLoopback(int& port);

struct RunFolderOptions {
  bool withDownloadEngine = false;  // aria2c.exe: Debian's aria2c behind the run wrapper
};

class RunFolder {
 public:
  explicit RunFolder(RunFolderOptions options);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

struct Point {
  int x = 0;
  int y = 0;
};

class Program {
 public:
  // Starts Larkspan.exe in `folder`; `environment` adds NAME=value pairs.
  explicit Program(const RunFolder& folder, const std::vector<std::wstring>& environment = {});
  ~Program();  // closes it (WM_CLOSE), ends it if it will not go
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return process_ != nullptr; }
  // The main window, once it is there (waits up to `timeoutMs`).
  HWND mainWindow(DWORD timeoutMs = 60000);
  std::wstring caption();
  // Waits until the caption is `text`.
  bool waitForCaption(const std::wstring& text, DWORD timeoutMs);
  // Closes the main window as a user does; true when the process ended.
  bool close(DWORD timeoutMs = 30000);
  bool running() const;
  DWORD processId() const { return processId_; }

  void click(Point at);
  void wheel(Point at, int delta);
  void typeCharacters(const std::wstring& text);  // WM_CHAR each
  void pressKey(unsigned virtualKey);             // WM_KEYDOWN then WM_KEYUP

 private:
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
};

// A DevTools session of the test's own on the engine's page.
class PageProbe {
 public:
  PageProbe() = default;
  // Attaches to the page target showing `url` (waits up to `timeoutMs`).
  bool attach(const std::string& url, DWORD timeoutMs = 60000);
  // The value of a script expression (promises awaited).
  cdp::Json evaluate(const std::string& expression);
  std::string text(const std::string& expression) { return evaluate(expression).text; }
  double number(const std::string& expression) { return evaluate(expression).number; }
  bool truth(const std::string& expression) { return evaluate(expression).boolean; }
  // Waits until `expression` is true.
  bool waitFor(const std::string& expression, DWORD timeoutMs);
  // The centre of the first element matching `selector`, in client pixels.
  Point center(const std::string& selector);
  // Chromium's own rendering of the page, as RGBA.
  bool screenshot(std::vector<uint8_t>& rgba, int& width, int& height);
  int browserPort() const { return port_; }

 private:
  cdp::Connection connection_;
  std::string session_;
  int port_ = 0;
};

// The client area of `window` as the screen shows it, as RGBA.
bool captureClientArea(HWND window, std::vector<uint8_t>& rgba, int& width, int& height);

// Whether anything accepts connections on 127.0.0.1:port.
bool portOpen(int port);

// The secret every RunFolder's aria2.conf carries.
inline constexpr char kTestSecret[] = "LarkspanTestSecret0123456789abcdef";

// One JSON-RPC call to the engine on 127.0.0.1:`port`: the reply body, "" when
// nothing answered. An empty secret sends no token.
std::string rpc(int port, const std::string& secret, const std::string& method, const std::string& paramsJson = "[]");
// One JSON-RPC call, with kTestSecret, to the download engine on
// 127.0.0.1:6800; the reply text.
std::string aria2Call(const std::string& method, const std::string& paramsJson);

// Serves `body` at http://127.0.0.1:<port>/<name> until destroyed.
class FileServer {
 public:
  FileServer(std::string name, std::string body);
  ~FileServer();
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;
  std::string url() const;

 private:
  void serve();
  std::string name_;
  std::string body_;
  uintptr_t listener_ = ~uintptr_t(0);
  int port_ = 0;
  HANDLE thread_ = nullptr;
};

}  // namespace lktest
