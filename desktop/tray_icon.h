// The notification-area icon while the main window lives. Its tooltip shows
// the speeds and the number of active tasks the page reports ("status");
// finished and failed tasks show a balloon ("notify"), once per task and
// kind. A click on the icon brings the main window to the front.
//
//   status { download: bytes/s, upload: bytes/s, active: count }
//   notify { kind: "complete" | "error", name, gid }
#pragma once

#include <windows.h>

#include <string>

namespace desktop {

inline constexpr UINT kTrayMessage = WM_APP + 20;

bool addTrayIcon(HWND window);
void removeTrayIcon();
// The shell restarted (its "TaskbarCreated" message): the icon again.
void restoreTrayIcon();
UINT taskbarCreatedMessage();
void registerTrayActions();

// "下载 1.50 MiB/s" style speeds, as the page shows them.
std::wstring formatSpeed(double bytesPerSecond);
// The tooltip for a status, at most 127 characters.
std::wstring trayTip(double download, double upload, long long active);
// The text last given to the icon (tests).
std::wstring currentTrayTip();

}  // namespace desktop
