// Painting a layered host (WS_EX_LAYERED): the view's whole surface, alpha
// included, is handed to the system in one piece with UpdateLayeredWindow.
//
// The platform calls go through LayeredPaintPlatform so that a test can make
// the first update fail (Wine never does) and count what the fallback makes
// and deletes. The program never changes it.
#pragma once

#include <windows.h>

struct LayeredPaintPlatform {
  decltype(&::GetDC) getDC;
  decltype(&::ReleaseDC) releaseDC;
  decltype(&::UpdateLayeredWindow) updateLayeredWindow;
  decltype(&::CreateCompatibleDC) createCompatibleDC;
  decltype(&::CreateCompatibleBitmap) createCompatibleBitmap;
  decltype(&::SelectObject) selectObject;
  decltype(&::BitBlt) bitBlt;
  decltype(&::DeleteObject) deleteObject;
  decltype(&::DeleteDC) deleteDC;
};

// The calls in use; the system's own unless a test replaced them.
LayeredPaintPlatform& layeredPaintPlatform();
// The system's own calls, for a test to restore.
LayeredPaintPlatform systemLayeredPaintPlatform();

// Pushes the bitmap selected into `surface` (the view's device context) to
// `window` with per-pixel alpha. When the system refuses the view's own
// device context, the surface is copied into a memory device context made
// for the window's and pushed from there once; a second refusal leaves the
// window as it was until the next report.
void pushLayeredSurface(HWND window, HDC surface);
