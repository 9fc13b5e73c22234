/*
 * Builds the seedTorrent event for a torrent the torrent window has made and sends it to the page
 * through the bridge. The anonymous helpers split the source path at backslashes into its parent
 * folder and last name, and keep a drive root in the form "C:\".
 */
#include "app/torrent_seeding.h"

#include <string>

#include "bridge/bridge.h"
#include "desktop/launch_request.h"

namespace {

std::string utf8(const std::wstring& text) { return toAnsi(text.c_str(), kUtf8CodePage); }

std::wstring withoutTrailingSeparator(std::wstring path) {
  // "C:\" stays: it is the root, not a folder inside it.
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

// The folder that holds `path`: "C:\data" for "C:\data\film", "C:\" for "C:\film".
std::wstring parentFolder(const std::wstring& path) {
  std::wstring trimmed = withoutTrailingSeparator(path);
  size_t separator = trimmed.find_last_of(L'\\');
  // A path with no backslash at all has no parent folder: the result is empty.
  if (separator == std::wstring::npos) return std::wstring();
  std::wstring parent = trimmed.substr(0, separator);
  // "C:\film" leaves "C:", which alone would mean the drive's current folder, so the backslash is
  // put back: "C:\".
  if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
  return parent;
}

std::wstring lastName(const std::wstring& path) {
  std::wstring trimmed = withoutTrailingSeparator(path);
  size_t separator = trimmed.find_last_of(L'\\');
  return separator == std::wstring::npos ? trimmed : trimmed.substr(separator + 1);
}

}  // namespace

nlohmann::json seedTorrentEvent(const MadeTorrent& made) {
  nlohmann::json data = {
      {"torrent", desktop::encodeBase64(made.bytes.data(), made.bytes.size())},
      {"dir", utf8(parentFolder(made.source))},
  };
  std::wstring folderName = lastName(made.source);
  // Only a torrent with files whose name differs from the folder's own gets indexOut. For example,
  // source "C:\data\My.Show" with name "My" and file "s1\e1.mkv" gives "1=My.Show/s1/e1.mkv".
  if (!made.files.empty() && std::wstring(wideChars(toWide(made.name))) != folderName) {
    nlohmann::json indexOut = nlohmann::json::array();
    for (size_t i = 0; i < made.files.size(); ++i) {
      std::wstring path = folderName + L"/" + made.files[i];
      for (auto& unit : path) {
        if (unit == L'\\') unit = L'/';
      }
      // Indexes count from 1: the first file is "1=...".
      indexOut.push_back(std::to_string(i + 1) + "=" + utf8(path));
    }
    data["indexOut"] = std::move(indexOut);
  }
  return data;
}

void seedMadeTorrent(const MadeTorrent& made) { bridge::sendToPage("seedTorrent", seedTorrentEvent(made)); }
