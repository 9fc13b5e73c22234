// A scratch folder for one test: files and sub-folders made with the W
// functions, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/scratch_folder.h"
#include "base/text_convert.h"

class TestFolder {
 public:
  TestFolder() : folder_(L"lk-torrent") {}

  // Full path without a trailing "\".
  const std::wstring& path() const { return folder_.path(); }
  AnsiText ansiPath() const { return toAnsi(path().c_str()); }
  std::wstring operator/(const std::wstring& relative) const { return path() + L"\\" + relative; }

  void makeFolder(const std::wstring& relative) const;
  // Writes `bytes` (making the folders on the way).
  void writeFile(const std::wstring& relative, const ByteArray& bytes) const;
  bool exists(const std::wstring& relative) const;
  ByteArray readFile(const std::wstring& relative) const;
  // Names directly inside `relative` ("" for the folder itself), sorted.
  std::wstring listing(const std::wstring& relative = L"") const;

 private:
  support::ScratchFolder folder_;
};

// `count` bytes of a fixed pseudo-random pattern that differs per seed.
ByteArray patternBytes(size_t count, uint32_t seed);
