// The engine's file system as wkeSetFileSystem hands it over: five routines
// (adapters of the program's hooks), in the call's argument order. Shared by
// the program (webview/fs_hooks.h) and the engines that keep them.
#pragma once

#include "webview/engine_types.h"

struct FsHookTable {
  EngineRoutine open = nullptr;
  EngineRoutine close = nullptr;
  EngineRoutine size = nullptr;
  EngineRoutine read = nullptr;
  EngineRoutine seek = nullptr;
};
