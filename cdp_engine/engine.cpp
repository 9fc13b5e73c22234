#include "cdp_engine/engine.h"

#include "cdp_engine/view_events.h"
#include "cdp_engine/views.h"

namespace cdp {

Engine& engine() {
  static Engine instance;
  return instance;
}

void startEngine() {
  Engine& e = engine();
  if (e.initialised) return;
  e.initialised = true;
  e.queue.create();
  BrowserEndpoint endpoint;
  // A browser of an earlier run that was never closed is taken over.
  if (BrowserProcess::advertised(endpoint) &&
      e.connection.open(endpoint.port, endpoint.path, [](Json& message) { handleEvent(message); }))
    return;
  std::wstring error;
  if (!e.browser.start(endpoint, error) ||
      !e.connection.open(endpoint.port, endpoint.path, [](Json& message) { handleEvent(message); })) {
    if (error.empty()) error = L"无法连接浏览器的调试端口。";
    MessageBoxW(nullptr, (error + L"\n页面将无法显示。").c_str(), L"网页引擎", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }
}

void stopEngine() {
  Engine& e = engine();
  if (!e.initialised) return;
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
