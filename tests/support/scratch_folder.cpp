#include "tests/support/scratch_folder.h"

#include <windows.h>

#include <atomic>

namespace support {

namespace {

std::wstring tempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  std::wstring base(temp, length);
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  return base;
}

// Trees deeper than MAX_PATH are reached through the "\\?\" form.
std::wstring reachable(const std::wstring& path) {
  if (path.size() < 240 || path.rfind(L"\\\\", 0) == 0) return path;
  return L"\\\\?\\" + path;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::wstring& label) {
  static std::atomic<int> counter{0};
  // Process ids come back soon under Wine: the clock keeps a later test
  // program from meeting an earlier one's folder.
  path_ = tempFolder() + L"\\" + label + L" " + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
  removeTree(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  // A folder that is some process's current directory cannot go, and the
  // torrent maker leaves its source folder current.
  SetCurrentDirectoryW(tempFolder().c_str());
  removeTree(path_);
}

void removeTree(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(reachable(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(reachable(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    for (const std::wstring& name : namesIn(path)) removeTree(path + L"\\" + name);
    RemoveDirectoryW(reachable(path).c_str());
  } else {
    DeleteFileW(reachable(path).c_str());
  }
}

std::vector<std::wstring> namesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(reachable(folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool pathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring programFolder() {
  std::vector<wchar_t> path(32768, 0);
  GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring folder = path.data();
  folder.resize(folder.find_last_of(L'\\'));
  return folder;
}

}  // namespace support
