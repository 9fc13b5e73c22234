/*
 * Converts text between UTF-8 and UTF-16 and checks paths the page sends before callers touch the
 * disk. checkTaskPath refuses badly formed values and joins a relative path to the base folder.
 * GetFullPathNameW then normalises it, and trailing backslashes above the root are trimmed.
 * checkExistingTaskPath also requires the result to exist, and engineFolder gives the folder
 * holding the running executable.
 */
#include "desktop/task_paths.h"

#include <windows.h>

namespace desktop {
namespace {

CheckedPath refused(const char* text) { return {false, {}, text}; }

bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool isSlash(wchar_t c) { return c == L'\\'; }

// Walks every backslash-separated segment, including an empty last one. It is true only for a
// segment that is exactly "..", so "a\..\b" is refused but "a..b" and "...\x" pass.
bool hasParentSegment(const std::wstring& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    if (path.compare(start, end - start, L"..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // Two passes: the first call measures, the second fills a string of that size.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

bool wideFromUtf8(const std::string& text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  // MB_ERR_INVALID_CHARS makes bad UTF-8 fail the measuring call, leaving out empty and returning
  // false.
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return false;
  out.resize(size);
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), size);
  return true;
}

std::wstring engineFolder() {
  // The run directory holds only characters of code page 936 or the program
  // could not have been started from it by name; the module's own name is
  // exact either way.
  wchar_t self[MAX_PATH * 4] = {};
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring folder(self, length);
  size_t slash = folder.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

CheckedPath checkTaskPath(const nlohmann::json& value, const std::wstring& base) {
  if (!value.is_string()) return refused("路径应为文字");
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return refused("路径为空");
  // The cap is applied to UTF-8 bytes, which are never fewer than the UTF-16 units they become.
  if (text.size() > kMaxPathUnits) return refused("路径太长");
  std::wstring path;
  if (!wideFromUtf8(text, path)) return refused("路径不是有效的文字");
  for (wchar_t& c : path) {
    if (c < 0x20 || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?')
      return refused("路径含有不能用于文件名的字符");
    // Slashes become backslashes here, so every later check sees one separator kind.
    if (c == L'/') c = L'\\';
  }
  if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) return refused("不支持网络路径或设备路径");
  if (isSlash(path[0])) return refused("路径缺少盘符");
  const bool absolute = path.size() >= 3 && isLetter(path[0]) && path[1] == L':' && isSlash(path[2]);
  // An absolute path may have no colon after its drive, and a relative one none at all. This
  // refuses "C:x" and names such as "a:b".
  const size_t colon = path.find(L':', absolute ? 2 : 0);
  if (colon != std::wstring::npos) return refused("路径的格式不对");
  if (!absolute) {
    if (hasParentSegment(path)) return refused("相对路径不能包含“..”");
    if (base.empty()) return refused("无法确定相对路径所在的文件夹");
    path = base + L"\\" + path;
  }
  // Resolves "." and "..", and drops the trailing dots and blanks Windows
  // ignores, so the name checked is the name opened.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  // The size reported includes the terminator, hence the +1. A second result of that size or more
  // means the path could not be written in full.
  if (size == 0 || size > kMaxPathUnits + 1) return refused("路径太长");
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return refused("路径的格式不对");
  full.resize(length);
  while (full.size() > 3 && isSlash(full.back())) full.pop_back();
  return {true, full, {}};
}

CheckedPath checkExistingTaskPath(const nlohmann::json& value, const std::wstring& base) {
  CheckedPath checked = checkTaskPath(value, base);
  // The existence test runs only on an accepted path; a refused one keeps its own error.
  if (checked.ok && GetFileAttributesW(checked.path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return {false, {}, "文件已不存在：" + utf8(checked.path)};
  return checked;
}

}  // namespace desktop
