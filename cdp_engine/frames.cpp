/*
 * Carries browser screencast frames from the reader thread to the views on the GUI thread.
 * queueFrame decodes each frame to RGBA and stores it in newestFrames under framesLock, one entry
 * per session, so an unshown frame is overwritten by a newer one. Only the frame that finds the
 * map empty posts applyFrames, which swaps the map out, copies each frame into its view's surface
 * and fires wkeOnPaintUpdated with the changed rectangle.
 */
#include "cdp_engine/frames.h"

#include <map>
#include <mutex>
#include <vector>

#include <stb_image.h>

#include "cdp_engine/base64.h"
#include "cdp_engine/engine.h"
#include "cdp_engine/trace.h"
#include "cdp_engine/views.h"

namespace cdp {
namespace {

struct Frame {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
};

std::mutex framesLock;
std::map<std::string, Frame> newestFrames;  // by session

// GUI thread: shows every waiting frame and reports what changed.
void applyFrames() {
  std::map<std::string, Frame> frames;
  {
    std::lock_guard<std::mutex> lock(framesLock);
    // Swapping leaves newestFrames empty, so a frame queued while these are painted posts a fresh
    // applyFrames.
    frames.swap(newestFrames);
  }
  for (auto& [session, frame] : frames) {
    View* view = findViewBySession(session);
    if (view == nullptr) continue;
    RECT changed = view->surface.applyFrame(frame.rgba.data(), frame.width, frame.height);
    // An empty changed rectangle means nothing to repaint, so no event is fired.
    if (changed.right <= changed.left) continue;
    intptr_t handle = view->handle;
    trace("paint " + std::to_string(changed.left) + "," + std::to_string(changed.top) + " " +
          std::to_string(changed.right - changed.left) + "x" + std::to_string(changed.bottom - changed.top));
    fireEvent(*view, "wkeOnPaintUpdated",
              {reinterpret_cast<intptr_t>(view->surface.dc()), changed.left, changed.top, changed.right - changed.left,
               changed.bottom - changed.top});
    if (findView(handle) == nullptr) continue;  // the callback destroyed it
  }
}

}  // namespace

void queueFrame(const std::string& session, std::string_view base64Image) {
  std::vector<uint8_t> image = decodeBase64(base64Image);
  int width = 0, height = 0, channels = 0;
  // Asking for 4 channels makes stb return RGBA whatever the source's channel count.
  stbi_uc* pixels = stbi_load_from_memory(image.data(), static_cast<int>(image.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return;
  Frame frame;
  frame.rgba.assign(pixels, pixels + size_t(width) * height * 4);
  frame.width = width;
  frame.height = height;
  stbi_image_free(pixels);
  bool first;
  {
    std::lock_guard<std::mutex> lock(framesLock);
    first = newestFrames.empty();
    newestFrames[session] = std::move(frame);
  }
  if (first) engine().queue.post(applyFrames);
}

}  // namespace cdp
