// Scratch folders and the file-system helpers the test programs share. Every
// call uses the W functions, so names with blanks and Chinese characters work
// whatever the system code page.
#pragma once

#include <string>
#include <vector>

namespace support {

// A fresh folder under %TEMP% whose name starts with `label`; removed with
// everything in it when the owner goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& label);
  virtual ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Full path without a trailing "\".
  const std::wstring& path() const { return path_; }
  std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

// Removes a file, or a folder with everything in it (read-only files too).
void removeTree(const std::wstring& path);
// The names inside `folder`, without "." and "..", in the listing's order.
std::vector<std::wstring> namesIn(const std::wstring& folder);
bool pathExists(const std::wstring& path);
// The folder of the running test program, where every build output lies.
std::wstring programFolder();

}  // namespace support
