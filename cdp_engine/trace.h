// A trace of the engine's traffic for diagnosing a machine: lines appended to
// the file named by LARKSPAN_ENGINE_TRACE, when that variable is set.
#pragma once

#include <string>

namespace cdp {
void trace(const std::string& line);
}
