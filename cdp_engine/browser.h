// The browser behind the engine: found, started headless with a DevTools
// port, and closed.
//
// Where it is looked for, in order: the file named by the environment
// variable LARKSPAN_BROWSER; under Wine, Debian's chromium-headless-shell
// (the same engine without the browser's UI, made for automation: far less
// memory), then Debian's chromium; on Windows, the standard install folders
// of Microsoft Edge and Google Chrome.
//
// The browser keeps its profile (the page's localStorage settings) in
// %LOCALAPPDATA%\Larkspan\Browser and writes the port it listens on to
// DevToolsActivePort there. A browser still running from an earlier run (the
// program died without closing it) is found through that file and reused.
//
// On Windows the process is put in a job object that ends it with the
// program. Under Wine a Linux browser starts detached (no handle), so only
// Browser.close ends it; after a crash it keeps running until the next start
// reuses and closes it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace cdp {

// What the search for a browser depends on.
struct BrowserPlaces {
  std::wstring chosen;  // LARKSPAN_BROWSER: the only candidate when set
  bool wine = false;
  std::wstring programFiles;
  std::wstring programFilesX86;
  std::wstring localAppData;

  static BrowserPlaces ofThisMachine();
};

// Every place a browser is looked for, best first.
std::vector<std::wstring> browserCandidates(const BrowserPlaces& places);
// The first candidate that `isFile` finds; empty when none.
std::wstring findBrowser(const BrowserPlaces& places, const std::function<bool(const std::wstring&)>& isFile);

struct BrowserEndpoint {
  int port = 0;
  std::string path;  // "/devtools/browser/<id>"
};

class BrowserProcess {
 public:
  BrowserProcess() = default;
  ~BrowserProcess() { release(); }
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;

  // Finds a running browser of our profile or starts one and waits for its
  // port. False with `error` (UTF-16, for the user) when there is none.
  bool start(BrowserEndpoint& endpoint, std::wstring& error);
  // The endpoint a running browser of our profile advertises, if any.
  static bool advertised(BrowserEndpoint& endpoint);
  // After Browser.close: waits a moment for the process, then lets the job
  // end whatever is left.
  void release();

 private:
  HANDLE process_ = nullptr;
  HANDLE job_ = nullptr;
};

// True when running under Wine.
bool runningOnWine();
// The Linux name of a Windows path, for a Linux browser started by Wine; ""
// outside Wine or for a path Wine cannot map.
std::string unixName(const std::wstring& path);

}  // namespace cdp
