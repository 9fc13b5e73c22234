// The engine's inner parts, shared by its source files.
//
//   program (GUI thread)            reader thread             browser
//   wke... exports ──commands──────────────────────────────► page target
//        ▲                          events ◄──────────────── (screencast,
//        └── GuiQueue ◄── frames decoded, events queued        fetch, bindings)
//
// Every view is one page target of the browser, reached through a flat
// session. Everything that calls into the program runs on the GUI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cdp_engine/browser.h"
#include "cdp_engine/connection.h"
#include "cdp_engine/gui_queue.h"
#include "cdp_engine/surface.h"

#if defined(__i386__)
#define CDP_API __cdecl
#else
#define CDP_API
#endif
#define CDP_EXPORT extern "C" __declspec(dllexport)

namespace cdp {

struct Registration {
  void* routine = nullptr;
  intptr_t parameter = 0;
};

struct View {
  intptr_t handle = 0;
  std::string targetId;
  std::string session;
  std::map<std::string, intptr_t> userKeys;
  std::map<std::string, Registration> events;  // by registration function name
  HWND host = nullptr;
  bool transparent = false;
  int width = 0;
  int height = 0;
  Surface surface;
  std::wstring title;
  std::wstring url;
  std::string pageUrl;       // what the last load navigated to
  std::string pageHookPath;  // the name the program gave for it (UTF-8)
  bool documentReady = false;
  bool loading = false;
  RECT caret = {0, 0, 1, 16};  // x, y, width, height in client pixels
  std::string cursor = "default";
  int lastClickCount = 0;
  wchar_t highSurrogate = 0;
  bool screencasting = false;
  int crashReloads = 0;
  std::string platform;  // navigator.platform as the program set it
  // Kept for the view operations that only store a setting.
  std::string name;
  std::string userAgent;
  float mediaVolume = 1.0f;
  float zoom = 1.0f;
  bool awake = true;
};

struct FileSystem {
  void* open = nullptr;
  void* close = nullptr;
  void* size = nullptr;
  void* read = nullptr;
  void* seek = nullptr;
};

struct Engine {
  bool initialised = false;
  BrowserProcess browser;
  Connection connection;
  GuiQueue queue;
  std::map<intptr_t, std::unique_ptr<View>> views;
  intptr_t nextView = 1;
  FileSystem fileSystem;
};

Engine& engine();

// ---- views (view.cpp) ----
View* findView(intptr_t handle);  // null for 0 or a destroyed view
View* findViewBySession(const std::string& session);
View* createView();  // a new page target; null on failure
void destroyView(View* view);
void resizeView(View& view, int width, int height);
void loadFile(View& view, const wchar_t* path);
void loadUrl(View& view, const std::string& url);
void runScript(View& view, const std::string& script);
// Makes every new document of the view see view.platform as navigator.platform.
void setUpPlatform(View& view);
// Called by the connection's reader thread for every event.
void handleEvent(Json& message);

// ---- strings handed to the program (view.cpp) ----
intptr_t makeString(const std::wstring& text);
const wchar_t* stringText(intptr_t handle);

// ---- calling the program (view.cpp) ----
intptr_t callRoutine(void* routine, std::initializer_list<intptr_t> words);
// Calls the routine registered on `view` with `registration` as
// (view, parameter, words...); 0 when none is registered.
intptr_t fireEvent(View& view, const std::string& registration, std::initializer_list<intptr_t> words);

// ---- input (input.cpp) ----
bool fireMouse(View& view, unsigned message, int x, int y, unsigned flags);
bool fireWheel(View& view, int x, int y, int delta, unsigned flags);
bool fireContextMenu(View& view, int x, int y, unsigned flags);
bool fireKey(View& view, bool down, unsigned virtualKey, unsigned flags);
bool fireChar(View& view, unsigned code, unsigned flags);
bool setCursorFromPage(View& view);

// ---- text ----
std::string utf8(const wchar_t* text);
std::string utf8(const std::wstring& text);
std::wstring wide(const std::string& text);

}  // namespace cdp
