// The texts that show a running make: the torrent window's progress line and
// maketorrent.exe's, built the same way for both.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// A count with thousands separated: "65,536".
std::wstring countText(int64_t count);
// "0%" .. "100%", rounded down, so 100% means done.
std::wstring percentText(int64_t done, int64_t total);
// Bytes in binary units with one decimal: "512 B", "31.5 KB", "1.2 GB".
std::wstring sizeText(int64_t bytes);
// "85.3 MB/s".
std::wstring speedText(double bytesPerSecond);
// "剩余 00:42", "剩余 1:02:03"; "剩余 --:--" when it cannot be told yet.
std::wstring timeLeftText(int64_t seconds);

// The speed over the last few seconds, from (bytes done, milliseconds) samples.
class RateMeter {
 public:
  void add(int64_t bytesDone, uint64_t milliseconds);
  // 0 until two samples lie at least a moment apart.
  double bytesPerSecond() const;
  // -1 when the speed is not known yet.
  int64_t secondsLeft(int64_t bytesLeft) const;

 private:
  struct Sample {
    int64_t bytes;
    uint64_t milliseconds;
  };
  std::deque<Sample> samples_;
};

// `text` cut in the middle with "…" so that `widthOf` says it fits
// `maxWidth`; the start (the drive and first folders) and as much of the end
// (the file's name) as fit stay. Unchanged when it fits already.
std::wstring shortenMiddle(const std::wstring& text, int maxWidth, const std::function<int(const std::wstring&)>& widthOf);
