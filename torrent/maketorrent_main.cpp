// maketorrent: the torrent maker on the command line, for scripts, tests and
// benchmarks. It calls the same makeTorrent the torrent window calls.
//
//   maketorrent <kind 1|2> <source> <trackers> <save folder> <piece-size index 1..7> [comment]
//
// Prints the status code and the window's message for it. Exit code: 0 when
// the torrent was made, 1..5 for statuses -1..-5 (5: cancelled by Ctrl+C,
// Ctrl+Break or closing the console), 64 for a wrong command line.
//
// When standard error is a console or a pipe, a progress line is written
// there and refreshed about twice a second; it ends in a newline.
#include <windows.h>

#include <climits>
#include <cwchar>
#include <string>

#include "base/text_convert.h"
#include "torrent/make_torrent.h"
#include "torrent/progress_text.h"

namespace {

constexpr int kUsageExitCode = 64;
constexpr uint64_t kProgressEveryMs = 500;

MakeObserver observer;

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

// Ctrl+C, Ctrl+Break and closing the console cancel the make. The system
// ends the process as soon as this returns from a close, so it waits instead:
// the make stops within moments and the main thread's exit, with its own
// exit code, ends this thread too.
BOOL WINAPI onConsoleControl(DWORD event) {
  observer.cancel.store(true);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4500);
  return TRUE;
}

bool showsProgress(HANDLE stream) {
  DWORD type = GetFileType(stream);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// One line, written over itself with a carriage return.
class ProgressLine {
 public:
  explicit ProgressLine(HANDLE stream) : stream_(stream) {}

  void update(int64_t hashed, int64_t total) {
    uint64_t now = GetTickCount64();
    meter_.add(hashed, now);
    if (shown_ && now - lastShown_ < kProgressEveryMs && hashed < total) return;
    lastShown_ = now;
    std::wstring line = percentText(hashed, total) + L"  " + sizeText(hashed) + L" / " + sizeText(total) + L"  " +
                        speedText(meter_.bytesPerSecond()) + L"  " + timeLeftText(meter_.secondsLeft(total - hashed));
    show(line);
  }
  // Ends the line, when one was shown.
  void end() {
    if (shown_) writeOut(stream_, L"\n");
    shown_ = false;
  }

 private:
  void show(const std::wstring& line) {
    std::wstring padded = line;
    // Blanks over what a longer earlier line left.
    if (padded.size() < width_) padded.append(width_ - padded.size(), L' ');
    width_ = line.size();
    writeOut(stream_, L"\r" + padded);
    shown_ = true;
  }

  HANDLE stream_;
  RateMeter meter_;
  bool shown_ = false;
  uint64_t lastShown_ = 0;
  size_t width_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (argc < 6 || argc > 7) {
    writeOut(GetStdHandle(STD_ERROR_HANDLE),
             L"usage: maketorrent <kind 1|2> <source> <trackers> <save folder> <piece-size index 1..7> [comment]\n"
             L"  kind 1 = folder, 2 = single file; piece size 2^(index + 4) KiB (1 = 32 KiB .. 7 = 2048 KiB)\n");
    return kUsageExitCode;
  }
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  ProgressLine progress(errors);
  if (showsProgress(errors)) {
    observer.onProgress = [&progress](int64_t hashed, int64_t total, const std::wstring&) {
      progress.update(hashed, total);
    };
  }
  int status = makeTorrent(numberOrMinusOne(argv[1]), windowsPath(argv[2]), toAnsi(argv[3]), windowsPath(argv[4]),
                           numberOrMinusOne(argv[5]), argc == 7 ? toAnsi(argv[6]) : AnsiText(), &observer, nullptr);
  progress.end();

  std::wstring line = std::to_wstring(status) + L" " + wideChars(toWide(makeTorrentMessage(status))) + L"\n";
  writeOut(out, line);
  return status == kTorrentMade ? 0 : -status;
}
