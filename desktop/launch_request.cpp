/*
 * Turns one command-line argument into data for the page's new-download dialog, or into a message
 * for the user. newDownloadFor tries links first: magnet, http, https and ftp, case-insensitively,
 * with length and character checks. It then tries torrent and Metalink file names, which
 * readTorrentFile resolves against a given folder, reads whole and encodes as base64. startFolder
 * returns the current folder captured during static initialisation.
 */
#include "desktop/launch_request.h"

#include <windows.h>
#include <shellapi.h>

#include "base/owned_handle.h"

#include "desktop/ask_user.h"
#include "desktop/task_paths.h"

namespace desktop {
namespace {

bool startsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (towlower(text[i]) != prefix[i]) return false;
  return true;
}

bool endsWithNoCase(const std::wstring& text, const wchar_t* suffix) {
  size_t n = wcslen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (towlower(text[text.size() - n + i]) != suffix[i]) return false;
  return true;
}

// Returns empty when the call fails or the folder would not fit in MAX_PATH*4 units.
std::wstring currentFolder() {
  wchar_t buffer[MAX_PATH * 4] = {};
  DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
  return length > 0 && length < MAX_PATH * 4 ? std::wstring(buffer, length) : std::wstring();
}

// Taken while static objects are made, before the program's main routine
// changes the current folder.
const std::wstring initialFolder = currentFolder();

// Every refusal here has the same shape: ok false, null data, and the message followed by the
// offending argument.
NewDownload problem(const char* text, const std::wstring& what) { return {false, nullptr, fromUtf8(text) + what}; }

NewDownload readTorrentFile(const std::wstring& argument, const std::wstring& currentFolder) {
  std::wstring path = argument;
  // "C:\..." or "C:/..." and a leading pair of slashes are used as given. Anything else is joined
  // to currentFolder with a backslash.
  const bool absolute = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  const bool network = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
  if (!absolute && !network) path = currentFolder + L"\\" + path;
  // FILE_SHARE_READ lets other readers keep the file open, but the open fails while another handle
  // holds write access.
  KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return problem("找不到或无法读取文件：\n", argument);
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.get(), &size)) return problem("无法读取文件：\n", argument);
  // The size cap is checked before allocating, so the cast to size_t below fits.
  if (size.QuadPart > kMaxTorrentBytes) {
    return problem("文件超过 64 MiB，不像是种子或 Metalink 文件，没有打开：\n", argument);
  }
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    // Reads at most 1 MiB per call, so a 2.5 MiB file takes three reads. A zero-byte read before
    // the end stops the loop and is reported as a read failure.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  if (done != bytes.size()) return problem("无法读取文件：\n", argument);
  // The name is the last segment after either slash kind of the resolved path.
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  return {true,
          {{"torrent", encodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())},
           {"name", utf8(name)}},
          {}};
}

}  // namespace

std::vector<std::wstring> commandLineArguments() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  // Index 0 is the program itself and is skipped; a failed split gives no arguments.
  for (int i = 1; words != nullptr && i < count; ++i) arguments.push_back(words[i]);
  if (words != nullptr) LocalFree(words);
  return arguments;
}

const std::wstring& startFolder() { return initialFolder; }

bool isLink(const std::wstring& argument) {
  return startsWithNoCase(argument, L"magnet:?") || startsWithNoCase(argument, L"http://") ||
         startsWithNoCase(argument, L"https://") || startsWithNoCase(argument, L"ftp://");
}

NewDownload newDownloadFor(const std::wstring& argument, const std::wstring& currentFolder) {
  if (isLink(argument)) {
    // Length is counted in UTF-16 units. Any character at or below space, or DEL, refuses the
    // link, and the message quotes at most 200 units.
    if (argument.size() > kMaxLinkUnits) return problem("链接太长，没有打开。", L"");
    for (wchar_t c : argument)
      if (c <= 0x20 || c == 0x7F) return problem("链接中含有空白或控制字符，没有打开：\n", argument.substr(0, 200));
    return {true, {{"uri", utf8(argument)}}, {}};
  }
  if (endsWithNoCase(argument, L".torrent") || endsWithNoCase(argument, L".metalink") ||
      endsWithNoCase(argument, L".meta4"))
    return readTorrentFile(argument, currentFolder);
  return problem("Larkspan 只能打开磁力链接、HTTP/FTP 链接和种子或 Metalink 文件：\n", argument.substr(0, 200));
}

// Padded base64: every 3 bytes become 4 characters, and a final group of one or two bytes ends in
// "==" or "=". Example: bytes 77, 97 give a=77, b=97, c=0, hence indexes 19, 22 and 4 plus
// padding, "TWE=".
std::string encodeBase64(const unsigned char* data, size_t size) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const unsigned a = data[i], b = i + 1 < size ? data[i + 1] : 0, c = i + 2 < size ? data[i + 2] : 0;
    out += digits[a >> 2];
    out += digits[((a & 3) << 4) | (b >> 4)];
    out += i + 1 < size ? digits[((b & 15) << 2) | (c >> 6)] : '=';
    out += i + 2 < size ? digits[c & 63] : '=';
  }
  return out;
}

}  // namespace desktop
