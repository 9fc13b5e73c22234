#include "app/engine_page.h"

#include "app/engine_keeper.h"
#include "bridge/bridge.h"
#include "bridge/host_values.h"

void offerEngineToPage(const EngineConf& conf) {
  // The page's default connection goes where the conf says the engine
  // listens, with its secret; neither is ever shown or stored by the page.
  bridge::setHostValue("rpc", conf.rpcUrl());
  if (!conf.secret.empty()) bridge::setHostValue("secret", conf.secret);

  // The page saved the session and is about to shut the engine down so that
  // it starts again with the secret: the watcher brings it back at once.
  bridge::registerBridgeAction("engineRestart", [](const bridge::Json&) {
    requestEngineRestart();
    return bridge::BridgeAnswer::success();
  });
  setEngineEventSink([](const char* event, const std::string& json) {
    bridge::Json data = bridge::Json::parse(json, nullptr, false);
    if (!data.is_discarded()) bridge::sendToPage(event, data);
  });
}
