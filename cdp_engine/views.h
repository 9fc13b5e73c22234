// The views: made, found, sized, loaded and closed. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "cdp_engine/view.h"

namespace cdp {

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
// After the browser was started again: every view gets a new page target,
// its set-up, its size and its page again. False when one could not.
bool reopenViews();
// After the view's renderer crashed: its session is set up again and its
// page loaded again, a few times at most.
void reloadCrashedPage(View& view);

}  // namespace cdp
