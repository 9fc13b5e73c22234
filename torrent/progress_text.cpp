/*
 * Turns a running make's numbers into display text and measures its speed. RateMeter keeps a short
 * window of (bytes, milliseconds) samples; its rate feeds speedText and its secondsLeft feeds
 * timeLeftText, where -1 means unknown. Sample times must not go backwards, since the window test
 * subtracts unsigned times.
 */
#include "torrent/progress_text.h"

#include <cstdio>

namespace {

constexpr uint64_t kRateWindowMs = 3000;

std::wstring printed(const wchar_t* format, double value) {
  wchar_t text[64];
  swprintf(text, 64, format, value);
  return text;
}

}  // namespace

std::wstring countText(int64_t count) {
  // 1234567 gains separators before positions 4 and then 1: "1,234,567".
  std::wstring digits = std::to_wstring(count < 0 ? -count : count);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, L",");
  return (count < 0 ? L"-" : L"") + digits;
}

std::wstring percentText(int64_t done, int64_t total) {
  // A nonpositive total reads as done; 2 of 3 gives 66, rounded down.
  int64_t percent = total <= 0 ? 100 : done <= 0 ? 0 : done >= total ? 100 : done * 100 / total;
  return std::to_wstring(percent) + L"%";
}

std::wstring sizeText(int64_t bytes) {
  if (bytes < 1024) return std::to_wstring(bytes < 0 ? 0 : bytes) + L" B";
  const wchar_t* const units[] = {L"KB", L"MB", L"GB", L"TB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // Step up once the value would show as 1024 or more after rounding.
  while (value >= 1023.95 && unit < 3) {
    // 1,048,575 bytes is 1023.999 KB, which would print as 1024.0 KB, so it steps up and shows 1.0
    // MB.
    value /= 1024;
    ++unit;
  }
  return printed(L"%.1f ", value) + units[unit];
}

std::wstring speedText(double bytesPerSecond) {
  return sizeText(static_cast<int64_t>(bytesPerSecond < 0 ? 0 : bytesPerSecond)) + L"/s";
}

std::wstring timeLeftText(int64_t seconds) {
  if (seconds < 0) return L"剩余 --:--";
  wchar_t text[64];
  if (seconds >= 3600) {
    swprintf(text, 64, L"剩余 %lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
             static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    swprintf(text, 64, L"剩余 %02lld:%02lld", static_cast<long long>(seconds / 60),
             static_cast<long long>(seconds % 60));
  }
  return text;
}

void RateMeter::add(int64_t bytesDone, uint64_t milliseconds) {
  samples_.push_back({bytesDone, milliseconds});
  // Keep one sample older than the window, so the window is always covered.
  while (samples_.size() > 2 && milliseconds - samples_[1].milliseconds >= kRateWindowMs) samples_.pop_front();
}

double RateMeter::bytesPerSecond() const {
  if (samples_.size() < 2) return 0;
  const Sample& first = samples_.front();
  const Sample& last = samples_.back();
  // Spans under 200 ms give 0, which also keeps the division below from being by zero.
  if (last.milliseconds - first.milliseconds < 200) return 0;
  return static_cast<double>(last.bytes - first.bytes) * 1000.0 / static_cast<double>(last.milliseconds - first.milliseconds);
}

int64_t RateMeter::secondsLeft(int64_t bytesLeft) const {
  double speed = bytesPerSecond();
  if (speed <= 0) return -1;
  if (bytesLeft <= 0) return 0;
  // Rounds up: 10 MB left at 4 MB/s is 2.5, shown as 3 seconds.
  return static_cast<int64_t>(static_cast<double>(bytesLeft) / speed + 0.999);
}

std::wstring shortenMiddle(const std::wstring& text, int maxWidth,
                           const std::function<int(const std::wstring&)>& widthOf) {
  if (widthOf(text) <= maxWidth) return text;
  const std::wstring ellipsis = L"…";
  // The end holds the file's name, which matters most: give it two thirds
  // of the characters kept, the start the rest, and drop one more character
  // at a time until it fits.
  size_t keep = text.size();
  while (keep > 0) {
    --keep;
    // Keep 9 gives tail 6 and head 3.
    size_t tail = keep - keep / 3;
    size_t head = keep - tail;
    std::wstring candidate = text.substr(0, head) + ellipsis + text.substr(text.size() - tail);
    if (widthOf(candidate) <= maxWidth) return candidate;
  }
  // Reached only when even the bare ellipsis is too wide; it is returned anyway.
  return ellipsis;
}
