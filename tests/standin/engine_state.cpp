#include <deque>
#include <memory>
#include <set>

#include "standin.h"

namespace standin {
namespace {

// Only views made by createView and not yet destroyed are in this set, which is what findView
// checks.
std::set<View*>& views() {
  static std::set<View*> live;
  return live;
}

HWND lastHost = nullptr;

// String handles stay valid until the process ends, as the program may read
// one at any time during the callback that handed it over.
std::deque<std::wstring>& strings() {
  // A deque keeps existing elements in place on push_back, so the element addresses used as
  // handles stay valid as more strings are added.
  static std::deque<std::wstring> texts;
  return texts;
}

void releaseSurface(View& view) {
  if (view.dc != nullptr) {
    // The DC's original bitmap is put back before the DC is deleted, so the DIB is no longer
    // selected when it is deleted below.
    SelectObject(view.dc, view.previousBitmap);
    DeleteDC(view.dc);
  }
  if (view.bitmap != nullptr) DeleteObject(view.bitmap);
  // Clearing the handles makes a second release of the same view do nothing.
  view.dc = nullptr;
  view.bitmap = nullptr;
  view.previousBitmap = nullptr;
}

using Call0 = intptr_t(STANDIN_API*)();
using Call1 = intptr_t(STANDIN_API*)(intptr_t);
using Call2 = intptr_t(STANDIN_API*)(intptr_t, intptr_t);
using Call3 = intptr_t(STANDIN_API*)(intptr_t, intptr_t, intptr_t);
using Call4 = intptr_t(STANDIN_API*)(intptr_t, intptr_t, intptr_t, intptr_t);
using Call5 = intptr_t(STANDIN_API*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
using Call6 = intptr_t(STANDIN_API*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
using Call7 = intptr_t(STANDIN_API*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
using Call8 = intptr_t(STANDIN_API*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

}  // namespace

View* findView(intptr_t handle) {
  auto* view = reinterpret_cast<View*>(handle);
  // The handle is compared by address and never dereferenced, so a destroyed or made-up handle
  // gives null.
  return views().count(view) != 0 ? view : nullptr;
}

View* createView() {
  auto* view = new View();
  views().insert(view);
  // A new view starts with a 1x1 surface, so dc and bitmap are set from the start.
  resizeSurface(*view, 1, 1);
  return view;
}

void destroyView(View* view) {
  // Unregistered first, so findView stops returning the view before it is freed.
  views().erase(view);
  releaseSurface(*view);
  delete view;
}

// A 32-bit top-down surface of the view's size, selected into a memory DC.
void resizeSurface(View& view, int width, int height) {
  releaseSurface(view);
  view.width = width;
  view.height = height;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // A zero or negative size still gets a 1x1 bitmap, while width and height keep the given values.
  info.bmiHeader.biWidth = width > 0 ? width : 1;
  // Negative height makes rows top-down: height 300 gives -300, with row 0 at the top.
  info.bmiHeader.biHeight = -(height > 0 ? height : 1);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  view.dc = CreateCompatibleDC(nullptr);
  view.bitmap = CreateDIBSection(view.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  view.previousBitmap = SelectObject(view.dc, view.bitmap);
  paintSurface(view);
}

// The page as the stand-in shows it: its title and a note saying what this is.
void paintSurface(View& view) {
  if (view.dc == nullptr) return;
  RECT all = {0, 0, view.width, view.height};
  HBRUSH background = CreateSolidBrush(RGB(0xF4, 0xF1, 0xE8));
  FillRect(view.dc, &all, background);
  DeleteObject(background);
  RECT band = {0, 0, view.width, 6};
  HBRUSH accent = CreateSolidBrush(RGB(0x5B, 0x3F, 0x9E));
  FillRect(view.dc, &band, accent);
  DeleteObject(accent);

  SetBkMode(view.dc, TRANSPARENT);
  HFONT big = CreateFontW(-28, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HFONT small = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ previousFont = SelectObject(view.dc, big);
  SetTextColor(view.dc, RGB(0x2B, 0x22, 0x44));
  RECT titleArea = {24, 40, view.width - 24, 90};
  std::wstring title = view.title.empty() ? L"(没有页面)" : view.title;
  DrawTextW(view.dc, title.c_str(), -1, &titleArea, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
  SelectObject(view.dc, small);
  SetTextColor(view.dc, RGB(0x55, 0x55, 0x66));
  RECT noteArea = {24, 100, view.width - 24, 160};
  DrawTextW(view.dc,
            L"网页引擎替身 node.dll：这里只显示页面标题，不是真正的网页引擎。\n"
            L"Stand-in engine: shows the page title only.",
            -1, &noteArea, DT_LEFT | DT_WORDBREAK);
  SelectObject(view.dc, previousFont);
  DeleteObject(big);
  DeleteObject(small);
  // Flushes batched GDI drawing into the DIB bits before anything reads them directly.
  GdiFlush();
}

HWND lastHostWindow() { return lastHost; }
void setLastHostWindow(HWND window) { lastHost = window; }

intptr_t makeString(const std::wstring& text) {
  strings().push_back(text);
  // The handle is the element's address; stringText finds it with a linear scan and answers null
  // for an unknown handle.
  return reinterpret_cast<intptr_t>(&strings().back());
}

const wchar_t* stringText(intptr_t handle) {
  for (const std::wstring& text : strings())
    if (reinterpret_cast<intptr_t>(&text) == handle) return text.c_str();
  return nullptr;
}

intptr_t callRoutine(void* routine, const intptr_t* w, int count) {
  // A null routine, or more than eight words, returns 0 without any call.
  if (routine == nullptr) return 0;
  switch (count) {
    case 0:
      return reinterpret_cast<Call0>(routine)();
    case 1:
      return reinterpret_cast<Call1>(routine)(w[0]);
    case 2:
      return reinterpret_cast<Call2>(routine)(w[0], w[1]);
    case 3:
      return reinterpret_cast<Call3>(routine)(w[0], w[1], w[2]);
    case 4:
      return reinterpret_cast<Call4>(routine)(w[0], w[1], w[2], w[3]);
    case 5:
      return reinterpret_cast<Call5>(routine)(w[0], w[1], w[2], w[3], w[4]);
    case 6:
      return reinterpret_cast<Call6>(routine)(w[0], w[1], w[2], w[3], w[4], w[5]);
    case 7:
      return reinterpret_cast<Call7>(routine)(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    case 8:
      return reinterpret_cast<Call8>(routine)(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    default:
      return 0;
  }
}

intptr_t callRoutine(void* routine, std::initializer_list<intptr_t> words) {
  return callRoutine(routine, words.begin(), static_cast<int>(words.size()));
}

intptr_t fireEvent(View& view, const std::string& registration, std::initializer_list<intptr_t> words) {
  auto found = view.events.find(registration);
  if (found == view.events.end() || found->second.routine == nullptr) return 0;
  // The view's address and the registration's parameter come first; extra words beyond eight in
  // all are dropped, so seven given words pass only six.
  intptr_t all[8] = {reinterpret_cast<intptr_t>(&view), found->second.parameter};
  int count = 2;
  for (intptr_t word : words)
    if (count < 8) all[count++] = word;
  return callRoutine(found->second.routine, all, count);
}

FileSystem& fileSystem() {
  // One table for the process; loadFile reads through it only once its open entry is set.
  static FileSystem hooks;
  return hooks;
}

}  // namespace standin
