// Screencast frames: decoded on the reader thread (so the GUI thread only
// copies pixels), the newest per view kept, applied on the GUI thread.
#pragma once

#include <string>
#include <string_view>

namespace cdp {

// Reader thread: decodes a base64 JPEG or PNG frame of `session`'s view and
// schedules it for the GUI thread. A newer frame replaces one not yet shown.
void queueFrame(const std::string& session, std::string_view base64Image);

}  // namespace cdp
