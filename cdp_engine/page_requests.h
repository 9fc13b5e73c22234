// What a page asks of its host beyond drawing, and files the host hands it:
//
//   Page.frameRequestedNavigation (main frame) -> wkeOnNavigation(view, param, type, url);
//                                                 0 cancels: Page.stopLoading
//   __larkspanNavigate (page script, top document) -> wkeOnNavigation(view, param, other, url)
//                                                 for a scheme no tab loads, already stopped
//   Page.fileChooserOpened                     -> the system's open-file dialog on the GUI
//                                                 thread -> DOM.setFileInputFiles
//   wkeSetDragFiles                            -> Input.dispatchDragEvent: enter, over, drop
//
// The browser may run on Linux under Wine: file paths it is given are its
// own names for the files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "cdp_engine/json.h"
#include "cdp_engine/view.h"

namespace cdp {

// The navigation type the program is told, from the browser's reason.
int navigationType(const std::string& reason);
void onNavigationRequested(View& view, const Json& params);
// The top document's navigation to `url`, stopped by the page script.
void onNavigationStopped(View& view, const std::string& url);
void onFileChooserOpened(View& view, const Json& params);
// Drops `files` onto the view at `client` (view coordinates).
void dropFiles(View& view, POINT client, const std::vector<std::wstring>& files);
// The browser's name for a Windows path: under Wine the Linux path (when
// Wine can map it), elsewhere the path itself.
std::string browserPath(const std::wstring& path);

}  // namespace cdp
