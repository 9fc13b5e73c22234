// The engine stand-in's inner parts, shared by its source files.
//
// This is our own node.dll for tests and for running the program on machines
// without the real engine. It keeps the state the program relies on (started
// flag, views with user keys and a surface, registered callbacks, the file
// system), records every call with its raw argument words, and on
// wkeLoadFileW reads the page through the registered file-system hooks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "webview/engine_types.h"
#include "webview/fs_hook_table.h"

// Exports take the engine's convention, and its types, from the program's side.
#define STANDIN_API ENGINE_API
#define STANDIN_EXPORT ENGINE_EXPORT

namespace standin {

using Registration = EngineRegistration;

struct View {
  std::map<std::string, intptr_t> userKeys;
  std::map<std::string, Registration> events;  // by registration function name
  HWND host = nullptr;
  bool transparent = false;
  int width = 0;
  int height = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  std::wstring title;
  bool dirty = false;
  std::string url;         // of the page loaded last (UTF-8), "" before any
  std::string hostValues;  // the content of its <meta name="larkspan-host">
};

// ---- call record (call_log.cpp) ----
// One call: the function's name, its argument words as passed, and a copy
// (UTF-8) of its text argument where it has one: the text lives only for
// the call.
void record(const char* function, std::initializer_list<intptr_t> words, const std::string& text = {});
// A line of its own in the log file, starting with "# ".
void note(const std::string& line);
// A result set by a test for `function`, if any.
bool scriptedResult(const std::string& function, intptr_t& result);
std::string utf8(const wchar_t* text);

// ---- engine state (engine_state.cpp) ----
View* findView(intptr_t handle);  // null for 0 or a destroyed view
View* createView();
void destroyView(View* view);
void resizeSurface(View& view, int width, int height);
void paintSurface(View& view);
HWND lastHostWindow();
void setLastHostWindow(HWND window);
intptr_t makeString(const std::wstring& text);
const wchar_t* stringText(intptr_t handle);

// Calls a routine the program registered, the engine's way (caller cleans),
// with `count` words.
intptr_t callRoutine(void* routine, const intptr_t* words, int count);
intptr_t callRoutine(void* routine, std::initializer_list<intptr_t> words);
// Fires an event registered on `view` with (view, parameter, words...).
intptr_t fireEvent(View& view, const std::string& registration, std::initializer_list<intptr_t> words);

using FileSystem = FsHookTable;
FileSystem& fileSystem();

// ---- page loading (page_loader.cpp) ----
void loadFile(View& view, const wchar_t* path);

// ---- the page's side of the program's bridge (page_bridge.cpp) ----
// Reads the host values out of a loaded page into view.hostValues.
void readHostValues(View& view, const std::string& page);
// What the page does once it has started, as far as the stand-in plays it:
// with LK_STANDIN_PAGE_READY set, it tells the program it is ready.
void startPage(View& view);
// A navigation the page starts: the navigation callback's answer (1 when
// nothing is registered: the navigation goes on).
intptr_t navigate(View& view, const std::wstring& url);

}  // namespace standin
