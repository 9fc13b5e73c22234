/*
 * Keeps the view's pixels in a DIB section owned by the Surface: resize replaces the section while
 * keeping the overlapping pixels, applyFrame writes RGBA frames into it and reports the changed
 * bounds, and copyTo hands the pixels to a caller's buffer. applyFrame and copyTo do nothing until
 * a resize has succeeded, as the pixel pointer is null until then.
 */
#include "cdp_engine/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cdp {

void Surface::release() {
  if (dc_ != nullptr) {
    // The original object is selected back before the DC is deleted, so the bitmap is no longer
    // selected when DeleteObject frees it.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  if (bitmap_ != nullptr) {
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
  }
  pixels_ = nullptr;
  width_ = height_ = 0;
}

bool Surface::resize(int width, int height) {
  // Zero or negative sizes become 1, so a successful resize leaves a real section.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (dc_ != nullptr && width == width_ && height == height_) return true;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, like the frames
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    DeleteObject(bitmap);
    return false;
  }
  auto* pixels = static_cast<uint32_t*>(bits);
  // The new section is built and filled before anything old is freed, so a failed allocation
  // leaves the current surface untouched. Going from 100x50 to 80x60 copies 50 rows of 80 pixels
  // and leaves rows 50 to 59 white.
  std::fill(pixels, pixels + size_t(width) * height, 0xFFFFFFFFu);
  if (pixels_ != nullptr) {
    int rows = std::min(height, height_), columns = std::min(width, width_);
    for (int y = 0; y < rows; ++y)
      memcpy(pixels + size_t(y) * width, pixels_ + size_t(y) * width_, size_t(columns) * 4);
  }
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // Release runs only after the old pixels are copied, since it frees the memory they live in.
  release();
  dc_ = dc;
  bitmap_ = bitmap;
  previous_ = previous;
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  return true;
}

RECT Surface::applyFrame(const uint8_t* rgba, int frameWidth, int frameHeight) {
  RECT changed = {0, 0, 0, 0};
  if (pixels_ == nullptr) return changed;
  GdiFlush();  // GDI may still be drawing from the section
  const int rows = std::min(frameHeight, height_), columns = std::min(frameWidth, width_);
  int left = columns, right = -1, top = rows, bottom = -1;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* source = rgba + size_t(y) * frameWidth * 4;
    uint32_t* target = pixels_ + size_t(y) * width_;
    int rowLeft = -1, rowRight = -1;
    for (int x = 0; x < columns; ++x) {
      const uint8_t* p = source + size_t(x) * 4;
      // RGBA bytes become 0xFFRRGGBB words, which little-endian memory holds as BGRA with opaque
      // alpha.
      uint32_t pixel = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      if (target[x] != pixel) {
        target[x] = pixel;
        if (rowLeft < 0) rowLeft = x;
        rowRight = x;
      }
    }
    if (rowLeft >= 0) {
      left = std::min(left, rowLeft);
      right = std::max(right, rowRight);
      top = std::min(top, y);
      bottom = y;
    }
  }
  // Right and bottom are exclusive: a single changed pixel at (3,5) gives {3,5,4,6}.
  if (right >= 0) changed = {left, top, right + 1, bottom + 1};
  return changed;
}

void Surface::copyTo(void* target, int pitch) const {
  if (pixels_ == nullptr || target == nullptr) return;
  GdiFlush();  // GDI may still be drawing into the section
  const size_t rowBytes = size_t(width_) * 4;
  if (pitch == 0) pitch = static_cast<int>(rowBytes);
  // With a width of 10 (40-byte rows) and a pitch of -48, row y goes 48*y bytes before target and
  // gets 40 bytes.
  const size_t copied = std::min<size_t>(rowBytes, size_t(std::abs(pitch)));
  for (int y = 0; y < height_; ++y)
    memcpy(static_cast<uint8_t*>(target) + ptrdiff_t(y) * pitch, pixels_ + size_t(y) * width_, copied);
}

}  // namespace cdp
