// What a start of the program asks for on its command line, and what the
// page's new-download dialog is given for it:
//   Larkspan.exe magnet:?xt=...          -> { "uri": "magnet:?xt=..." }
//   Larkspan.exe https://host/file.iso   -> { "uri": ... }  (http, https, ftp)
//   Larkspan.exe D:\x\a.torrent          -> { "torrent": base64, "name": "a.torrent" }
//                                           (.torrent, .metalink, .meta4; at most 64 MiB)
// Anything else gets a Chinese message for the user instead.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace desktop {

inline constexpr size_t kMaxLinkUnits = 16 * 1024;
inline constexpr long long kMaxTorrentBytes = 64LL * 1024 * 1024;

struct NewDownload {
  bool ok = false;
  nlohmann::json data;   // the newDownload event's data, when ok
  std::wstring problem;  // what to tell the user, when not
};

// The arguments after the program's name, as Windows splits them.
std::vector<std::wstring> commandLineArguments();
// For one argument; a relative path is taken from `currentFolder`.
NewDownload newDownloadFor(const std::wstring& argument, const std::wstring& currentFolder);
bool isLink(const std::wstring& argument);
// The current folder the program was started in (before the program made its
// own folder the current one), for relative paths on the command line.
const std::wstring& startFolder();

std::string encodeBase64(const unsigned char* data, size_t size);

}  // namespace desktop
