// A scratch folder for one test: files and sub-folders made with the W
// functions, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <string>

#include "webview/text_convert.h"

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // Full path without a trailing "\".
  const std::wstring& path() const { return path_; }
  AnsiText ansiPath() const { return toAnsi(path_.c_str()); }
  std::wstring operator/(const std::wstring& relative) const { return path_ + L"\\" + relative; }

  void makeFolder(const std::wstring& relative) const;
  // Writes `bytes` (making the folders on the way).
  void writeFile(const std::wstring& relative, const ByteArray& bytes) const;
  bool exists(const std::wstring& relative) const;
  ByteArray readFile(const std::wstring& relative) const;
  // Names directly inside `relative` ("" for the folder itself), sorted.
  std::wstring listing(const std::wstring& relative = L"") const;

 private:
  std::wstring path_;
};

// `count` bytes of a fixed pseudo-random pattern that differs per seed.
ByteArray patternBytes(size_t count, uint32_t seed);
