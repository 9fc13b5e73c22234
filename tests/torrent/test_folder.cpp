/*
 * Carries out TestFolder's file work with the wide-character Win32 calls, always on paths relative
 * to the scratch folder's path(). The write and read helpers fail quietly: a failed write leaves
 * no file, and a missing file reads as empty bytes. patternBytes gives the same bytes for the same
 * seed on every run.
 */
#include "test_folder.h"

#include <windows.h>

#include <algorithm>
#include <vector>

void TestFolder::makeFolder(const std::wstring& relative) const {
  std::wstring partial;
  // A folder is created at each backslash and at the end, parent before child. Example: "src\\sub"
  // makes "src", then "src\\sub". Folders that already exist make CreateDirectoryW fail, and that
  // failure is ignored.
  for (size_t i = 0; i <= relative.size(); ++i) {
    if (i == relative.size() || relative[i] == L'\\') {
      CreateDirectoryW((path() + L"\\" + relative.substr(0, i)).c_str(), nullptr);
    }
  }
}

void TestFolder::writeFile(const std::wstring& relative, const ByteArray& bytes) const {
  size_t slash = relative.rfind(L'\\');
  if (slash != std::wstring::npos) makeFolder(relative.substr(0, slash));
  // CREATE_ALWAYS replaces any earlier content. The cancel tests rely on this to plant their "old"
  // files.
  HANDLE file = CreateFileW((path() + L"\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

bool TestFolder::exists(const std::wstring& relative) const {
  return GetFileAttributesW((path() + L"\\" + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

ByteArray TestFolder::readFile(const std::wstring& relative) const {
  HANDLE file = CreateFileW((path() + L"\\" + relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ByteArray bytes;
  // A missing file reads as empty, the same as an empty file.
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size = {};
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD received = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &received, nullptr);
  // Trimmed to what ReadFile actually returned, in case it read less than the size.
  bytes.resize(received);
  CloseHandle(file);
  return bytes;
}

std::wstring TestFolder::listing(const std::wstring& relative) const {
  std::wstring folder = relative.empty() ? path() : path() + L"\\" + relative;
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (handle != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // The find functions also list "." and "..", which are not contents.
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(handle, &found));
    FindClose(handle);
  }
  std::sort(names.begin(), names.end());
  std::wstring joined;
  // Example: {"src.torrent", "one.torrent"} becomes "one.torrent src.torrent".
  for (const auto& name : names) joined += (joined.empty() ? L"" : L" ") + name;
  return joined;
}

ByteArray patternBytes(size_t count, uint32_t seed) {
  ByteArray bytes(count);
  // The seed is spread by a multiply, then each byte comes from one linear congruential step. The
  // top byte is taken because the low bits of such a step repeat quickly.
  uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}
