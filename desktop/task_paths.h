// Paths the page names (a task's files, as aria2 reports them), checked
// before anything on disk is touched.
//
// aria2 reports a path relative to its own current folder, which is the
// program's folder, when a task's download folder is relative: such paths
// are resolved against `engineFolder`. Accepted: "C:\x\y" (or with slashes)
// and plain relative paths without "..". Refused: a non-text, empty or
// over-long value, control characters, quotes, a colon after the drive,
// drive-relative ("C:x") and root-relative ("\x") forms, network paths
// (\\server\share: opening one would hand the user's credentials to that
// server) and device paths (\\?\, \\.\).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace desktop {

inline constexpr size_t kMaxPathUnits = 32767;

struct CheckedPath {
  bool ok = false;
  std::wstring path;  // absolute, normalised, when ok
  std::string error;  // Chinese, UTF-8, when not
};

CheckedPath checkTaskPath(const nlohmann::json& value, const std::wstring& engineFolder);
// The same, and the file or folder must exist.
CheckedPath checkExistingTaskPath(const nlohmann::json& value, const std::wstring& engineFolder);

// The folder relative task paths are resolved against: the program's own.
std::wstring engineFolder();

std::string utf8(const std::wstring& text);
// Empty when `text` is not valid UTF-8.
bool wideFromUtf8(const std::string& text, std::wstring& out);

}  // namespace desktop
