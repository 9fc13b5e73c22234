#include "cdp_engine/engine.h"

#include <deque>

#include "cdp_engine/trace.h"
#include "cdp_engine/view_events.h"
#include "cdp_engine/views.h"

namespace cdp {
namespace {

// A browser that keeps dying is not started forever: three times a minute.
constexpr size_t kMostRestarts = 3;
constexpr DWORD kRestartWindowMs = 60000;

void onBrowserLost();

bool openConnection(const BrowserEndpoint& endpoint) {
  return engine().connection.open(
      endpoint.port, endpoint.path, [](Json& message) { handleEvent(message); },
      [] { engine().queue.post(onBrowserLost); });
}

// Takes over a browser an earlier run left behind, or starts one. False
// with `error` (for the user) when there is none to talk to.
bool connectBrowser(std::wstring& error) {
  Engine& e = engine();
  BrowserEndpoint endpoint;
  if (BrowserProcess::advertised(endpoint) && openConnection(endpoint)) return true;
  if (!e.browser.start(endpoint, error)) return false;
  if (openConnection(endpoint)) return true;
  error = L"无法连接浏览器的调试端口。";
  return false;
}

// Said once per run: a page that cannot be shown is no news the second time.
void tellUser(const std::wstring& error) {
  Engine& e = engine();
  if (e.userTold) return;
  e.userTold = true;
  MessageBoxW(nullptr, (error + L"\n页面将无法显示。").c_str(), L"网页引擎", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// GUI thread, after the connection to the browser ended without our asking:
// the browser died (killed, crashed, out of memory). It is started again and
// every view is set up and loaded anew.
void onBrowserLost() {
  Engine& e = engine();
  if (!e.initialised || e.stopping) return;
  trace("browser lost");
  e.connection.close();
  e.browser.release();
  const DWORD now = GetTickCount();
  while (!e.restarts.empty() && now - e.restarts.front() > kRestartWindowMs) e.restarts.pop_front();
  if (e.restarts.size() >= kMostRestarts) {
    tellUser(L"浏览器一分钟内多次意外退出，已不再重新启动。");
    return;
  }
  e.restarts.push_back(now);
  std::wstring error;
  if (!connectBrowser(error)) {
    tellUser(error);
    return;
  }
  if (!reopenViews()) trace("a view could not be opened again");
}

}  // namespace

Engine& engine() {
  static Engine instance;
  return instance;
}

void startEngine() {
  Engine& e = engine();
  if (e.initialised) return;
  e.initialised = true;
  e.stopping = false;
  e.queue.create();
  std::wstring error;
  if (!connectBrowser(error)) tellUser(error);
}

void stopEngine() {
  Engine& e = engine();
  if (!e.initialised) return;
  e.stopping = true;
  while (!e.views.empty()) destroyView(e.views.begin()->second.get());
  if (e.connection.isOpen()) {
    Json ignored;
    e.connection.call("Browser.close", "{}", {}, ignored, 5000);
  }
  e.connection.close();
  e.browser.release();
  e.queue.destroy();
  e.initialised = false;
}

}  // namespace cdp
