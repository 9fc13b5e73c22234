// Work for a window on a thread of its own: a make, or measuring a source.
//
// The thread never touches a window: it posts messages to the one it was
// given, and the window reads the results on its own thread. Whatever the
// thread uses lives in state it shares with its owner, and the owner's
// destructor cancels the work and waits for the thread, so a window that
// owns one can never go while its thread still runs.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "torrent/make_torrent.h"
#include "torrent/piece_advice.h"

struct MakeInputs {
  int sourceKind = -1;
  AnsiText sourcePath;
  AnsiText trackerText;
  AnsiText saveFolder;
  int pieceSizeIndex = -1;
  AnsiText comment;
};

class BackgroundMake {
 public:
  // Posted with no arguments: progress to read with progress(); the make has
  // ended, to collect with finish().
  static constexpr UINT kProgressMessage = WM_APP + 1;
  static constexpr UINT kDoneMessage = WM_APP + 2;

  explicit BackgroundMake(HWND window) : window_(window) {}
  ~BackgroundMake();
  BackgroundMake(const BackgroundMake&) = delete;
  BackgroundMake& operator=(const BackgroundMake&) = delete;

  // False when a make is already running or no thread could be started.
  bool start(const MakeInputs& inputs);
  bool running() const { return thread_.joinable(); }
  // Asks the running make to stop; kDoneMessage follows soon.
  void cancel();

  struct Progress {
    int64_t hashedBytes = 0;
    int64_t totalBytes = 0;
    std::wstring currentFile;
  };
  // The latest progress; allows the next kProgressMessage.
  Progress progress();
  // After kDoneMessage: waits for the thread (which has ended or is about to)
  // and returns the status; `made` is filled when the torrent was written.
  int finish(MadeTorrent& made);

 private:
  struct State;
  HWND window_;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Measures a source on a thread of its own; a new request replaces the last.
class BackgroundMeasure {
 public:
  // Posted with the request's number in wParam.
  static constexpr UINT kMeasuredMessage = WM_APP + 3;

  explicit BackgroundMeasure(HWND window) : window_(window) {}
  ~BackgroundMeasure();
  BackgroundMeasure(const BackgroundMeasure&) = delete;
  BackgroundMeasure& operator=(const BackgroundMeasure&) = delete;

  // Starts measuring, stopping an earlier request first; returns its number.
  unsigned start(int sourceKind, const AnsiText& sourcePath);
  // After kMeasuredMessage with that number: the result, false when the
  // source could not be measured.
  bool result(unsigned request, SourceMeasure& measure);

 private:
  struct State;
  void stop();
  HWND window_;
  std::shared_ptr<State> state_;
  std::thread thread_;
  unsigned requests_ = 0;
};
