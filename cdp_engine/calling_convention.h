// How the program and the engine call each other: exported by name, and on
// 32-bit x86 with the caller-cleans convention in both directions. The
// convention and the interface's types are the program's own
// (webview/engine_types.h).
#pragma once

#include "webview/engine_types.h"

#define CDP_API ENGINE_API
#define CDP_EXPORT ENGINE_EXPORT
