// The types and calling conventions on both sides of the web-view engine's
// interface: the program's binding (webview/engine_api.h) and every engine
// that implements it (the DevTools engine, the test stand-in) include this.
//
// - Engine functions use the caller-cleans convention: ENGINE_API, __cdecl on
//   32-bit x86.
// - Routines the engine calls back are ENGINE_CALLBACK: __stdcall on 32-bit
//   x86 (the program's routines remove their own argument words; a
//   CallbackThunk adapter sits between), nothing on x86-64.
#pragma once

#include <cstdint>

#if defined(__i386__)
#define ENGINE_API __cdecl
#define ENGINE_CALLBACK __stdcall
#else
#define ENGINE_API
#define ENGINE_CALLBACK
#endif

// An engine's exports: unmangled names, exported from the engine's DLL.
#define ENGINE_EXPORT extern "C" __declspec(dllexport)

using EngineView = intptr_t;    // 0 when there is no view
using EngineString = intptr_t;  // resolved with wkeGetStringW
using EngineRoutine = void*;    // an adapter the engine may call

// An event registration as an engine keeps it: the routine (an adapter of
// the program's) and the parameter it is called with.
struct EngineRegistration {
  void* routine = nullptr;
  intptr_t parameter = 0;
};

// A rectangle as the engine answers it (the caret's), in client coordinates.
struct EngineRect {
  int x;
  int y;
  int width;
  int height;
};
