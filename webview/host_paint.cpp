#include "webview/host_paint.h"

#include <cstring>

#include "webview/browser_view.h"
#include "webview/view_keys.h"

namespace {

// BeginPaint ... EndPaint, EndPaint on every way out.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC dc() const { return dc_; }
  const RECT& rectangle() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_ = {};
  HDC dc_ = nullptr;
};

constexpr int kEdge = 5;     // the resizing frame
constexpr int kCorner = 10;  // the bottom-right resizing square

// Rectangles are (left, top, right, bottom) as PtInRect tests them.
struct BorderZone {
  RECT area;
  LRESULT code;
};

}  // namespace

RECT paintTarget(const RECT& paint, const RECT& client) {
  RECT target = client;
  // A paint rectangle with no width or no height stands for "everything";
  // the system still clips the copy to the update region.
  if (paint.right != paint.left && paint.bottom != paint.top) {
    if (!IntersectRect(&target, &paint, &client)) SetRectEmpty(&target);
  }
  return target;
}

void paintHostWindow(EngineView view, HWND window) {
  wkeRepaintIfNeeded(view);  // the surface must be current before it is copied
  PaintScope paint(window);
  RECT client = {};
  GetClientRect(window, &client);
  const RECT target = paintTarget(paint.rectangle(), client);
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  if (width != 0 && height != 0) {
    BitBlt(paint.dc(), target.left, target.top, width, height, wkeGetViewDC(view), target.left - client.left,
           target.top - client.top, SRCCOPY);
  }
}

void resizeView(EngineView view, LPARAM lParam) {
  wkeResize(view, LOWORD(lParam), HIWORD(lParam));
  wkeRepaintIfNeeded(view);
}

LRESULT BrowserView::hitTest(HWND window, LPARAM lParam) {
  if (IsZoomed(window)) return HTCLIENT;

  // Screen coordinates are signed: a monitor left of or above the primary
  // one has negative ones.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(window, &point);
  RECT client = {};
  GetClientRect(window, &client);
  const LONG w = client.right - client.left;
  const LONG h = client.bottom - client.top;

  // The first zone that holds the point wins, so the corners that overlap
  // an edge zone are decided by the order here.
  const BorderZone zones[] = {
      {{kEdge, 0, w - kEdge, kEdge}, HTTOP},
      {{0, kEdge, kEdge, h - kEdge}, HTLEFT},
      {{w - kEdge, kEdge, w, h - kCorner}, HTRIGHT},
      {{kEdge, h - kEdge, w - kCorner, h}, HTBOTTOM},
      {{0, 0, kEdge, kEdge}, HTTOPLEFT},
      {{0, h - kEdge, kEdge, h}, HTBOTTOMLEFT},
      {{w - kEdge, 0, w, kEdge}, HTTOPRIGHT},
      {{w - kCorner, h - kCorner, w, h}, HTBOTTOMRIGHT},
  };
  for (const BorderZone& zone : zones)
    if (PtInRect(&zone.area, point)) return zone.code;
  return HTCLIENT;
}

LRESULT BrowserView::minMaxInfo(HWND window, LPARAM lParam) {
  const auto* block = reinterpret_cast<const RECT*>(wkeGetUserKeyValue(view_, view_keys::kMaxRect));
  if (block == nullptr) return 1;
  const RECT maximised = *block;
  MINMAXINFO info;
  memcpy(&info, reinterpret_cast<const void*>(lParam), sizeof info);
  info.ptMaxPosition = {maximised.left, maximised.top};
  info.ptMaxSize = {maximised.right - maximised.left, maximised.bottom - maximised.top};
  memcpy(reinterpret_cast<void*>(lParam), &info, sizeof info);
  return 0;
}

void BrowserView::setMaxRect(int x, int y, int width, int height) {
  if (view_ == 0) return;  // no view to keep the block: it would be lost
  const RECT maximised = {x, y, x + width, y + height};
  auto* block = reinterpret_cast<RECT*>(wkeGetUserKeyValue(view_, view_keys::kMaxRect));
  if (block == nullptr) {
    block = static_cast<RECT*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(RECT)));
    if (block == nullptr) return;
    // destroy frees the block.
    wkeSetUserKeyValue(view_, view_keys::kMaxRect, reinterpret_cast<intptr_t>(block));
  }
  *block = maximised;
}

void BrowserView::setResizable(bool on) { wkeSetUserKeyValue(view_, view_keys::kResizable, on ? 1 : 0); }
