#include "torrent/folder_walk.h"

#include <windows.h>

namespace {

bool isDotEntry(const wchar_t* name) {
  return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

WalkResult listFolder(const std::wstring& folder, const AnsiText& folderText, std::vector<FileEntry>& files,
                      FolderStack& stack) {
  if (!SetCurrentDirectoryW(folder.c_str())) return WalkResult::folderNotEntered;

  WIN32_FIND_DATAW found;
  FindHandle listing(FindFirstFileW(L"*.*", &found));
  if (listing.get() == INVALID_HANDLE_VALUE) {
    // A folder without even "." and ".." (a drive's root) is empty; anything
    // else means files we cannot see.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? WalkResult::complete : WalkResult::incomplete;
  }

  stack.names.push_back(folderText);
  stack.wideNames.push_back(folder);
  WalkResult result = WalkResult::complete;
  do {
    if (isDotEntry(found.cFileName)) continue;
    std::wstring wideName = found.cFileName;
    AnsiText name = toAnsi(found.cFileName);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      size_t depth = stack.names.size();
      WalkResult inner = listFolder(wideName, name, files, stack);
      stack.names.resize(depth);  // pops the sub-folder when its call pushed it
      stack.wideNames.resize(depth);
      // A sub-folder we could not enter or list, or a way back that failed,
      // would silently leave files out of the torrent: give up on the walk.
      if (inner != WalkResult::complete || !SetCurrentDirectoryW(L"..")) return WalkResult::incomplete;
    } else {
      FileEntry entry;
      entry.size = (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      entry.components = stack.names;
      entry.components.push_back(std::move(name));
      entry.wideComponents = stack.wideNames;
      entry.wideComponents.push_back(std::move(wideName));
      files.push_back(std::move(entry));
    }
  } while (FindNextFileW(listing.get(), &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) result = WalkResult::incomplete;
  return result;
}

std::wstring joinedWidePath(const FileEntry& entry) {
  std::wstring path;
  for (const auto& component : entry.wideComponents) {
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += component;
  }
  return path;
}
