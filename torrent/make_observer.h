// What a running make tells its caller, and how the caller stops it.
//
// The make runs on whatever thread calls makeTorrent; the observer is the only
// thing it shares with other threads. `cancel` may be set from any thread: the
// walk looks at it between folder entries, the reader between buffers and the
// digest workers between pieces, so a make stops within one buffer's work.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct MakeObserver {
  // Called on the making thread when a file begins and after every buffer it
  // reads: the bytes digested so far, all the source's bytes, and the full
  // path of the file being read. It must be quick and must not wait for the
  // thread that set `cancel`.
  std::function<void(int64_t hashedBytes, int64_t totalBytes, const std::wstring& currentFile)> onProgress;
  std::atomic<bool> cancel{false};

  bool cancelled() const { return cancel.load(std::memory_order_relaxed); }
  void report(int64_t hashedBytes, int64_t totalBytes, const std::wstring& currentFile) const {
    if (onProgress) onProgress(hashedBytes, totalBytes, currentFile);
  }
};
