// capturePage: the whole page, not only what the view shows, as a BMP file.
//
// The view is grown to the page's content size for one paint into a buffer
// and then given back its own size; the body's scroll bars are hidden for
// that paint so they do not appear in the picture.
#include <cstring>
#include <limits>
#include <new>

#include "webview/browser_view.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;  // where the pixels start
constexpr int32_t kPixelsPerMetre = 3780;                           // 96 dots per inch

void put16(uint8_t* at, uint16_t value) { memcpy(at, &value, sizeof value); }
void put32(uint8_t* at, uint32_t value) { memcpy(at, &value, sizeof value); }

// The pixel byte count of a 32-bit picture of `width` x `height`, or 0 when
// there is no picture to take: a side that is 0 or negative, or a file whose
// size would not fit the BMP's 32-bit size fields (or this process).
size_t pixelByteCount(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  const uint64_t limit = std::numeric_limits<int32_t>::max() - kHeadersSize;
  if (bytes > limit || bytes > std::numeric_limits<size_t>::max() - kHeadersSize) return 0;
  return static_cast<size_t>(bytes);
}

// The 14-byte file header and the 40-byte bitmap header; rows run top-down,
// so the height is stored negative.
void writeHeaders(uint8_t* file, int width, int height, size_t pixelBytes) {
  file[0] = 'B';
  file[1] = 'M';
  put32(file + 2, static_cast<uint32_t>(kHeadersSize + pixelBytes));
  put16(file + 6, 0);
  put16(file + 8, 0);
  put32(file + 10, kHeadersSize);
  uint8_t* info = file + kFileHeaderSize;
  put32(info + 0, kInfoHeaderSize);
  put32(info + 4, static_cast<uint32_t>(width));
  put32(info + 8, static_cast<uint32_t>(-height));
  put16(info + 12, 1);   // planes
  put16(info + 14, 32);  // bits per pixel
  put32(info + 16, 0);   // no compression
  put32(info + 20, static_cast<uint32_t>(pixelBytes));
  put32(info + 24, kPixelsPerMetre);
  put32(info + 28, kPixelsPerMetre);
  put32(info + 32, 0);  // colours used
  put32(info + 36, 0);  // important colours
}

}  // namespace

ByteArray BrowserView::capturePage() {
  if (view_ == 0) return {};

  wkeRunJS(view_, "document.body.style.overflow='hidden'");
  const int contentWidth = wkeGetContentWidth(view_);
  const int contentHeight = wkeGetContentHeight(view_);
  const int width = wkeGetWidth(view_);
  const int height = wkeGetHeight(view_);

  ByteArray file;
  // A content size whose picture cannot be held gives no picture; the view
  // is not resized to it (which the engine could not paint either).
  if (const size_t pixelBytes = pixelByteCount(contentWidth, contentHeight); pixelBytes != 0) {
    try {
      file.assign(kHeadersSize + pixelBytes, 0);
    } catch (const std::bad_alloc&) {
      file.clear();
    }
    if (!file.empty()) {
      wkeResize(view_, contentWidth, contentHeight);
      // The engine paints straight into the file's pixel area, rows of
      // contentWidth x 4 bytes (pitch 0).
      wkePaint(view_, file.data() + kHeadersSize, 0);
      writeHeaders(file.data(), contentWidth, contentHeight, pixelBytes);
      wkeResize(view_, width, height);
    }
  }

  // "visible" whatever the page had before: the engine does not report it.
  wkeRunJS(view_, "document.body.style.overflow='visible'");
  return file;
}
