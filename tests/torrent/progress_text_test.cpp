/*
 * Checks the text helpers of the progress line and a rate meter. The helpers are thousands
 * grouping, percentages, binary-unit sizes, speeds, time left, and shortening a path in the
 * middle. The table test compares each produced string with the one expected. Widths in the
 * shortening test are counted in characters by charCount.
 */
#include <gtest/gtest.h>

#include <string>

#include "torrent/progress_text.h"

namespace {

// Percentages are cut down, not rounded, so 999 of 1000 shows 99%. A zero total counts as done.
// Sizes step up a unit before showing 1024.0 of the smaller one.
TEST(ProgressText, PercentSizesSpeedAndTimeLeft) {
  const struct {
    std::wstring shown;
    std::wstring expected;
  } cases[] = {
      {countText(0), L"0"},
      {countText(999), L"999"},
      {countText(65536), L"65,536"},
      {countText(1234567890123), L"1,234,567,890,123"},
      {percentText(0, 100), L"0%"},
      {percentText(999, 1000), L"99%"},  // 100% only once it is done
      {percentText(1000, 1000), L"100%"},
      {percentText(5, 0), L"100%"},
      {percentText(int64_t{3} << 40, int64_t{4} << 40), L"75%"},  // beyond 32 bits
      {sizeText(0), L"0 B"},
      {sizeText(1023), L"1023 B"},
      {sizeText(1024), L"1.0 KB"},
      {sizeText(1536), L"1.5 KB"},
      {sizeText((1 << 20) - 1), L"1.0 MB"},  // not "1024.0 KB"
      {sizeText(int64_t{20} << 30), L"20.0 GB"},
      {sizeText(int64_t{3} << 40), L"3.0 TB"},
      {speedText(85.3 * 1024 * 1024), L"85.3 MB/s"},
      {speedText(0), L"0 B/s"},
      {timeLeftText(-1), L"剩余 --:--"},
      {timeLeftText(0), L"剩余 00:00"},
      {timeLeftText(42), L"剩余 00:42"},
      {timeLeftText(3599), L"剩余 59:59"},
      {timeLeftText(3723), L"剩余 1:02:03"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(ProgressText, TheRateFollowsTheLastFewSeconds) {
  RateMeter meter;
  EXPECT_EQ(meter.bytesPerSecond(), 0);
  EXPECT_EQ(meter.secondsLeft(100), -1) << "no speed, no time left";
  // Each add() gives a running byte count and a time in milliseconds. Here 1000 bytes arrive over
  // 1000 ms, which is 1000 B/s.
  meter.add(0, 1000);
  meter.add(1000, 2000);
  EXPECT_DOUBLE_EQ(meter.bytesPerSecond(), 1000);
  EXPECT_EQ(meter.secondsLeft(5000), 5);
  // 4500 bytes at 1000 B/s is 4.5 s, shown as 5.
  EXPECT_EQ(meter.secondsLeft(4500), 5) << "rounded up";
  // Ten seconds later at a new pace: the old samples no longer count.
  for (uint64_t second = 3; second <= 12; ++second) meter.add(1000 + (second - 2) * 10000, second * 1000);
  // From second 3 to 12 the count rises by 10000 bytes each 1000 ms, from 11000 up to 101000, so
  // only this pace is left in the rate.
  EXPECT_NEAR(meter.bytesPerSecond(), 10000, 1);
}

// One unit of width per character, as if every character were as wide.
int charCount(const std::wstring& text) { return static_cast<int>(text.size()); }

TEST(ProgressText, ALongPathIsShortenedInTheMiddle) {
  const std::wstring path = L"C:\\下载\\一个很长的文件夹名字\\another folder\\film.part1.mkv";
  EXPECT_EQ(shortenMiddle(path, 100, charCount), path) << "a path that fits is left alone";
  for (int width : {40, 24, 12}) {
    std::wstring shown = shortenMiddle(path, width, charCount);
    EXPECT_LE(charCount(shown), width);
    // The head of the path is kept: its first character is still the drive letter.
    EXPECT_EQ(shown.substr(0, 1), L"C") << width;
    size_t ellipsis = shown.find(L"…");
    ASSERT_NE(ellipsis, std::wstring::npos) << width;
    // What stands after the ellipsis is the path's own end.
    std::wstring tail = shown.substr(ellipsis + 1);
    // The tail must match the path's own last characters exactly, not a reworded end.
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << width;
    EXPECT_GE(tail.size(), shown.size() / 2) << "the end (the file's name) keeps most of the room";
  }
  // At width 1 only the ellipsis fits.
  EXPECT_EQ(shortenMiddle(path, 1, charCount), L"…");
}

}  // namespace
