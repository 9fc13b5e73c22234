// maketorrent: the torrent maker on the command line, for scripts, tests and
// benchmarks. It calls the same makeTorrent the torrent window calls.
//
//   maketorrent <kind 1|2> <source> <trackers> <save folder> <piece-size index 1..7> [comment]
//
// Prints the status code and the window's message for it. Exit code: 0 when
// the torrent was made, 1..4 for statuses -1..-4, 64 for a wrong command line.
#include <windows.h>

#include <climits>
#include <cwchar>
#include <string>

#include "torrent/make_torrent.h"
#include "base/text_convert.h"

namespace {

constexpr int kUsageExitCode = 64;

// A console gets UTF-16; a pipe or file gets UTF-8.
void writeOut(HANDLE stream, const std::wstring& text) {
  DWORD written = 0;
  DWORD mode = 0;
  if (GetConsoleMode(stream, &mode)) {
    WriteConsoleW(stream, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  AnsiText utf8 = toAnsi(text.c_str(), kUtf8CodePage);
  WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// The number in `text`, or -1 (what the window passes for a combo box
// without a selection) when it is not a whole number.
int numberOrMinusOne(const wchar_t* text) {
  wchar_t* end = nullptr;
  long value = std::wcstol(text, &end, 10);
  if (end == text || *end != 0 || value < INT_MIN || value > INT_MAX) return -1;
  return static_cast<int>(value);
}

// Paths as the window's choosers give them: "\" between components.
AnsiText windowsPath(const wchar_t* text) {
  std::wstring path = text;
  for (auto& unit : path) {
    if (unit == L'/') unit = L'\\';
  }
  return toAnsi(path.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (argc < 6 || argc > 7) {
    writeOut(GetStdHandle(STD_ERROR_HANDLE),
             L"usage: maketorrent <kind 1|2> <source> <trackers> <save folder> <piece-size index 1..7> [comment]\n"
             L"  kind 1 = folder, 2 = single file; piece size 2^(index + 4) KiB (1 = 32 KiB .. 7 = 2048 KiB)\n");
    return kUsageExitCode;
  }
  int status = makeTorrent(numberOrMinusOne(argv[1]), windowsPath(argv[2]), toAnsi(argv[3]), windowsPath(argv[4]),
                           numberOrMinusOne(argv[5]), argc == 7 ? toAnsi(argv[6]) : AnsiText());

  std::wstring line = std::to_wstring(status) + L" " + wideChars(toWide(makeTorrentMessage(status))) + L"\n";
  writeOut(out, line);
  return status == kTorrentMade ? 0 : -status;
}
