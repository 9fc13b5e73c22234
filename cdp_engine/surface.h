// The view's off-screen surface: a 32-bit top-down DIB section selected into
// a memory device context, which wkeGetViewDC hands to the program.
#pragma once

#include <windows.h>

#include <cstdint>

namespace cdp {

class Surface {
 public:
  Surface() = default;
  ~Surface() { release(); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // A new size; the old pixels are kept where they overlap, the rest white.
  bool resize(int width, int height);
  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Copies an RGBA frame in and answers the rectangle that changed (empty
  // when nothing did). The frame may differ in size while a resize is on
  // its way; only the overlap is used.
  RECT applyFrame(const uint8_t* rgba, int frameWidth, int frameHeight);
  // Copies the pixels (BGRA, top-down) to `target`, whose rows start
  // `pitch` bytes apart (a negative pitch walks upwards); each row gets as
  // much as fits in |pitch|. A pitch of 0 means rows of exactly the width.
  void copyTo(void* target, int pitch) const;

 private:
  void release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace cdp
