// The engine keeper's side of the page bridge: the engine's address and
// secret as host values, the "engineRestart" action and the "engineState" event.
#pragma once

#include "app/engine_conf.h"

// Call after the bridge is installed and before the host values are written.
void offerEngineToPage(const EngineConf& conf);
