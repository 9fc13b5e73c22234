// The binding to the web-view engine, node.dll.
//
// The library is loaded by name at the first engine call, and every function
// is looked up by its exported name at its own first call and kept. A missing
// library or function is fatal: a message box names it and the process ends
// with exit code -1.
//
// Conventions every caller and every replacement engine relies on:
// - Engine functions use the caller-cleans convention (ENGINE_API, __cdecl on
//   32-bit x86). Routines the engine calls back are declared ENGINE_CALLBACK
//   (__stdcall on 32-bit x86, nothing on x86-64), take and return
//   intptr_t-sized words, and reach the engine through CallbackThunk adapters
//   (resources/callback_thunk.h).
// - Handles (view, string, frame, script state) are opaque words: EngineView,
//   EngineString, ... (intptr_t, so both builds behave alike).
// - Functions ending in W take and return zero-ended UTF-16; every other text
//   argument is zero-ended UTF-8 (user keys are ASCII). Returned text belongs
//   to the engine: copy or convert it at once, never free it.
// - Only the low byte of a boolean result counts (the results are declared
//   bool, which reads exactly that byte); boolean arguments are int 0 or 1.
//
// Adding a function: add one row to LK_ENGINE_FUNCTIONS below
//   X(result type, exported name, (parameters), (argument names))
// and it is declared here and bound lazily in engine_api.cpp.
#pragma once

#include <windows.h>

#include <cstdint>

#if defined(__i386__)
#define ENGINE_API __cdecl
#define ENGINE_CALLBACK __stdcall
#else
#define ENGINE_API
#define ENGINE_CALLBACK
#endif

using EngineView = intptr_t;     // 0 when there is no view
using EngineString = intptr_t;   // resolved with wkeGetStringW
using EngineRoutine = void*;     // an adapter the engine may call

// A registration of an event callback: (view, routine, parameter). Passing a
// null routine and parameter 0 withdraws the registration.
#define LK_ENGINE_EVENT(X, name) \
    X(void, name, (EngineView view, EngineRoutine routine, intptr_t parameter), (view, routine, parameter))

#define LK_ENGINE_FUNCTIONS(X)                                                                     \
    /* engine start and stop */                                                                    \
    X(bool, wkeIsInitialize, (), ())                                                               \
    X(void, wkeInitialize, (), ())                                                                 \
    X(void, wkeInitializeEx, (const void* settings), (settings))                                   \
    X(void, wkeFinalize, (), ())                                                                   \
    X(void, wkeSetFileSystem,                                                                      \
      (EngineRoutine open, EngineRoutine close, EngineRoutine size, EngineRoutine read,            \
       EngineRoutine seek),                                                                        \
      (open, close, size, read, seek))                                                             \
    /* views */                                                                                    \
    X(EngineView, wkeCreateWebView, (), ())                                                        \
    X(void, wkeDestroyWebView, (EngineView view), (view))                                          \
    X(void, wkeSetHandle, (EngineView view, HWND window), (view, window))                          \
    X(HWND, wkeGetHostHWND, (EngineView view), (view))                                             \
    X(void, wkeSetTransparent, (EngineView view, int transparent), (view, transparent))            \
    X(void, wkeResize, (EngineView view, int width, int height), (view, width, height))            \
    X(void, wkeRepaintIfNeeded, (EngineView view), (view))                                         \
    X(HDC, wkeGetViewDC, (EngineView view), (view))                                                \
    X(void, wkeSetUserKeyValue, (EngineView view, const char* key, intptr_t value),                \
      (view, key, value))                                                                          \
    X(intptr_t, wkeGetUserKeyValue, (EngineView view, const char* key), (view, key))               \
    X(const wchar_t*, wkeGetStringW, (EngineString string), (string))                              \
    /* view settings and loading used at start-up */                                               \
    X(void, wkeSetNavigationToNewWindowEnable, (EngineView view, int enable), (view, enable))      \
    X(void, wkeSetTouchEnabled, (EngineView view, int enable), (view, enable))                     \
    X(void, wkeSetDeviceParameter,                                                                 \
      (EngineView view, const char* name, const char* value, int intValue, float floatValue),      \
      (view, name, value, intValue, floatValue))                                                   \
    X(void, wkeLoadFileW, (EngineView view, const wchar_t* path), (view, path))                    \
    /* event callbacks */                                                                          \
    LK_ENGINE_EVENT(X, wkeOnPaintUpdated)                                                          \
    LK_ENGINE_EVENT(X, wkeOnTitleChanged)                                                          \
    LK_ENGINE_EVENT(X, wkeOnURLChanged)                                                            \
    LK_ENGINE_EVENT(X, wkeOnURLChanged2)                                                           \
    LK_ENGINE_EVENT(X, wkeOnAlertBox)                                                              \
    LK_ENGINE_EVENT(X, wkeOnConfirmBox)                                                            \
    LK_ENGINE_EVENT(X, wkeOnPromptBox)                                                             \
    LK_ENGINE_EVENT(X, wkeOnNavigation)                                                            \
    LK_ENGINE_EVENT(X, wkeOnCreateView)                                                            \
    LK_ENGINE_EVENT(X, wkeOnDocumentReady)                                                         \
    LK_ENGINE_EVENT(X, wkeOnDocumentReady2)                                                        \
    LK_ENGINE_EVENT(X, wkeOnLoadingFinish)                                                         \
    LK_ENGINE_EVENT(X, wkeOnDownload)                                                              \
    LK_ENGINE_EVENT(X, wkeOnConsole)                                                               \
    LK_ENGINE_EVENT(X, wkeOnLoadUrlBegin)                                                          \
    LK_ENGINE_EVENT(X, wkeOnLoadUrlEnd)                                                            \
    LK_ENGINE_EVENT(X, wkeOnDidCreateScriptContext)                                                \
    LK_ENGINE_EVENT(X, wkeOnWillReleaseScriptContext)                                              \
    LK_ENGINE_EVENT(X, wkeNetOnResponse)                                                           \
    LK_ENGINE_EVENT(X, wkeOnMouseOverUrlChanged)                                                   \
    LK_ENGINE_EVENT(X, wkeOnWillMediaLoad)                                                         \
    X(void, wkeShowDevtools,                                                                       \
      (EngineView view, const wchar_t* path, EngineRoutine routine, intptr_t parameter),           \
      (view, path, routine, parameter))                                                            \
    X(int, wkeNetGetFavicon, (EngineView view, EngineRoutine routine, intptr_t parameter),         \
      (view, routine, parameter))

#define LK_DECLARE_ENGINE_FUNCTION(result, name, parameters, arguments) result name parameters;
LK_ENGINE_FUNCTIONS(LK_DECLARE_ENGINE_FUNCTION)
#undef LK_DECLARE_ENGINE_FUNCTION

// The address of an engine function, loading node.dll first if needed. Never
// returns null: a missing library or function ends the process (exit code -1)
// after a message box that names it.
void* engineFunction(const char* name);
