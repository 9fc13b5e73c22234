// Keeps the torrent window open, filled, and then the message of a make that
// cannot start, long enough to take screenshots of the display. Run it under
// the test environment with the 64-bit build:
//   scripts/with-test-env.sh out/shots /usr/lib/wine/wine64 out/x86_64/torrent_window_screenshot.exe
// and capture the private display (its number is in the Xvfb command line).
#include <windows.h>

#include <cstdio>

#include "tests/torrent_window/window_driver.h"

int wmain() {
  using namespace twin;
  ProgramSession program;
  if (!program.running()) {
    fprintf(stderr, "the program did not start\n");
    return 1;
  }
  TorrentWindowView view = openTorrentWindow(program);
  if (!view.window) {
    fprintf(stderr, "the torrent window did not open\n");
    return 1;
  }
  setTextOf(view[L"制作文件编辑框"], L"C:\\发布\\影片");
  setTextOf(view[L"服务器列表编辑框"], L"http://tracker.example/announce;udp://tracker.example:6969");
  setTextOf(view[L"注释编辑框"], L"注释的第一行\r\n第二行");
  Sleep(12000);
  // Then the message of a make that cannot start (no such source).
  click(view[L"制作发布文件按钮"]);
  Sleep(12000);
  answerMessageBox(program);
  return 0;
}
