#include "webview/layered_paint.h"

namespace {

// GetDC ... ReleaseDC of the host window.
class WindowDc {
 public:
  WindowDc(const LayeredPaintPlatform& platform, HWND window)
      : platform_(platform), window_(window), dc_(platform.getDC(window)) {}
  ~WindowDc() { platform_.releaseDC(window_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  const LayeredPaintPlatform& platform_;
  HWND window_;
  HDC dc_;
};

// A memory device context with a bitmap of the given size selected into it,
// compatible with `like`; put back and deleted in reverse order.
class MemoryDc {
 public:
  MemoryDc(const LayeredPaintPlatform& platform, HDC like, SIZE size)
      : platform_(platform),
        dc_(platform.createCompatibleDC(like)),
        bitmap_(platform.createCompatibleBitmap(like, size.cx, size.cy)),
        previous_(platform.selectObject(dc_, bitmap_)) {}
  ~MemoryDc() {
    platform_.selectObject(dc_, previous_);
    platform_.deleteObject(bitmap_);
    platform_.deleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  const LayeredPaintPlatform& platform_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

SIZE surfaceSize(HDC surface) {
  BITMAP bitmap = {};
  GetObjectW(GetCurrentObject(surface, OBJ_BITMAP), sizeof bitmap, &bitmap);
  return {bitmap.bmWidth, bitmap.bmHeight};
}

}  // namespace

LayeredPaintPlatform systemLayeredPaintPlatform() {
  return {
      .getDC = ::GetDC,
      .releaseDC = ::ReleaseDC,
      .updateLayeredWindow = ::UpdateLayeredWindow,
      .createCompatibleDC = ::CreateCompatibleDC,
      .createCompatibleBitmap = ::CreateCompatibleBitmap,
      .selectObject = ::SelectObject,
      .bitBlt = ::BitBlt,
      .deleteObject = ::DeleteObject,
      .deleteDC = ::DeleteDC,
  };
}

LayeredPaintPlatform& layeredPaintPlatform() {
  static LayeredPaintPlatform platform = systemLayeredPaintPlatform();
  return platform;
}

void pushLayeredSurface(HWND window, HDC surface) {
  const LayeredPaintPlatform& platform = layeredPaintPlatform();
  // The whole surface every time, whatever area changed: the system keeps
  // no image of a layered window to patch.
  SIZE size = surfaceSize(surface);
  POINT source = {0, 0};
  BLENDFUNCTION blend = {
      .BlendOp = AC_SRC_OVER, .BlendFlags = 0, .SourceConstantAlpha = 255, .AlphaFormat = AC_SRC_ALPHA};

  WindowDc windowDc(platform, window);
  if (platform.updateLayeredWindow(window, windowDc.get(), nullptr, &size, surface, &source, 0, &blend, ULW_ALPHA))
    return;

  // Some systems refuse a source device context that is not compatible
  // with the screen's; a copy in one that is goes through.
  MemoryDc copy(platform, windowDc.get(), size);
  platform.bitBlt(copy.get(), 0, 0, size.cx, size.cy, surface, 0, 0, SRCCOPY | CAPTUREBLT);
  platform.updateLayeredWindow(window, windowDc.get(), nullptr, &size, copy.get(), &source, 0, &blend, ULW_ALPHA);
}
