// One view: a page target of the browser, reached through a flat session,
// with the surface the program paints from and what the program registered.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "cdp_engine/surface.h"
#include "webview/engine_types.h"

namespace cdp {

using Registration = EngineRegistration;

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
  long long mainWorld = -1;  // execution context of the top document's own scripts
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

}  // namespace cdp
