#include "torrent/folder_walk.h"

#include <windows.h>

#include "base/owned_handle.h"

namespace {

bool isDotEntry(const wchar_t* name) {
  return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

std::wstring childPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + name;
}

// The components of the folder being listed: the source path first, then the
// sub-folder names down to it.
struct FolderStack {
  std::vector<AnsiText> names;
  std::vector<std::wstring> wideNames;
};

bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

WalkResult listInto(const std::wstring& folder, FolderStack& stack, std::vector<FileEntry>& files,
                    const std::atomic<bool>* cancel) {
  WIN32_FIND_DATAW found;
  FindHandle listing(FindFirstFileW(longPathForm(childPath(folder, L"*")).c_str(), &found));
  if (!listing.valid()) {
    // A folder without even "." and ".." (a drive's root) is empty; anything
    // else means files we cannot see.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? WalkResult::complete : WalkResult::incomplete;
  }
  do {
    if (cancelled(cancel)) return WalkResult::cancelled;
    if (isDotEntry(found.cFileName)) continue;
    std::wstring wideName = found.cFileName;
    AnsiText name = toAnsi(found.cFileName);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A sub-folder's files stand where its entry stands among its siblings.
      stack.names.push_back(std::move(name));
      stack.wideNames.push_back(wideName);
      WalkResult inner = listInto(childPath(folder, wideName), stack, files, cancel);
      stack.names.pop_back();
      stack.wideNames.pop_back();
      // A sub-folder we could not list would silently leave files out of
      // the torrent: give up on the walk.
      if (inner != WalkResult::complete) return inner;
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
  return GetLastError() == ERROR_NO_MORE_FILES ? WalkResult::complete : WalkResult::incomplete;
}

}  // namespace

WalkResult listFolder(const std::wstring& folder, const AnsiText& folderText, std::vector<FileEntry>& files,
                      const std::atomic<bool>* cancel) {
  DWORD attributes = GetFileAttributesW(longPathForm(folder).c_str());
  if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return WalkResult::folderNotEntered;
  }
  FolderStack stack;
  stack.names.push_back(folderText);
  stack.wideNames.push_back(folder);
  return listInto(folder, stack, files, cancel);
}

std::wstring joinedWidePath(const FileEntry& entry) {
  std::wstring path;
  for (const auto& component : entry.wideComponents) {
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += component;
  }
  return path;
}

std::wstring longPathForm(const std::wstring& fullPath) {
  // Room for the "\*" a listing appends and the terminating zero.
  if (fullPath.size() + 3 < MAX_PATH) return fullPath;
  if (fullPath.rfind(L"\\\\?\\", 0) == 0 || fullPath.rfind(L"\\\\.\\", 0) == 0) return fullPath;
  if (fullPath.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + fullPath.substr(2);
  if (fullPath.size() >= 3 && fullPath[1] == L':' && fullPath[2] == L'\\') return L"\\\\?\\" + fullPath;
  return fullPath;  // not a full path: nothing safe to add
}
