/*
 * Serves the page's "open", "reveal" and "trash" bridge actions on a task's files. Each handler
 * reads its JSON arguments and runs every path through checkTaskPath or checkExistingTaskPath
 * against engineFolder before touching the shell. It then calls ShellExecuteExW to open,
 * explorer.exe with /select to reveal, or SHFileOperationW to move items to the Recycle Bin. Open
 * and reveal refuse unless takeUserInput reports a user action. Open, for runnable types, and
 * trash first ask in a native yes/no box whose default button is No. registerFileActions binds the
 * three action names to these handlers.
 */
#include "desktop/file_actions.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "bridge/bridge.h"
#include "desktop/ask_user.h"
#include "desktop/task_paths.h"
#include "desktop/user_input.h"

namespace desktop {
namespace {

using bridge::BridgeAnswer;
using bridge::Json;

// Limits on one trash request: the number of paths accepted, the UTF-8 byte length of the task
// name, and how many paths the confirmation box lists before an ellipsis.
constexpr size_t kMaxTrashPaths = 10000;
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kPathsShown = 5;

// Types that run code or hand their content to something that does, as
// browsers warn about them.
const wchar_t* const kRunnableExtensions[] = {
    L".exe", L".bat", L".cmd", L".com", L".scr", L".msi", L".msp", L".mst", L".ps1", L".psm1", L".psd1",
    L".vbs", L".vbe", L".js",  L".jse", L".wsf", L".wsh", L".lnk", L".pif", L".hta", L".cpl", L".msc",
    L".jar", L".reg", L".url", L".scf", L".inf", L".chm", L".application", L".appref-ms", L".gadget",
    L".settingcontent-ms", L".library-ms", L".diagcab", L".appx", L".msix", L".appinstaller", L".website",
};

// Changes only A to Z, so comparisons against the lowercase extension list and the folder names
// ignore case for plain Latin letters only.
std::wstring lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

// Splits on backslash only, since checked paths already have slashes turned into backslashes; a
// string without one comes back whole.
std::wstring fileName(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

BridgeAnswer needsUserInput() { return BridgeAnswer::failure("请先在窗口中点击要操作的任务"); }

// The path is checked before user input is asked for. A missing "path" becomes a null JSON value,
// which the checker refuses as non-text.
BridgeAnswer openFile(const Json& args) {
  const bridge::Json path = args.contains("path") ? args["path"] : Json();
  CheckedPath checked = checkExistingTaskPath(path, engineFolder());
  if (!checked.ok) return BridgeAnswer::failure(checked.error);
  if (!takeUserInput()) return needsUserInput();
  // Folders never get the runnable-type question; only files are tested by extension.
  const bool folder = (GetFileAttributesW(checked.path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!folder && mayRunCode(checked.path)) {
    std::wstring question = L"“" + fileName(checked.path) +
                            fromUtf8("”是程序、脚本或快捷方式，打开它会运行其中的内容。\n\n"
                                     "只打开来源可信的文件。确定要打开吗？\n\n") +
                            checked.path;
    // MB_DEFBUTTON2 makes No the default. A declined open is reported as success with opened
    // false, not as an error.
    if (askUser(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
      return BridgeAnswer::success({{"opened", false}});
  }
  SHELLEXECUTEINFOW run = {};
  run.cbSize = sizeof run;
  // NOASYNC makes the launch finish before returning, while the path string is still alive.
  // FLAG_NO_UI stops the shell's own error box, so the failure goes back to the page.
  run.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  run.lpFile = checked.path.c_str();
  run.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&run)) {
    const DWORD error = GetLastError();
    // A missing association can show either in GetLastError or as SE_ERR_NOASSOC in hInstApp.
    // Either one gets the no-program message; any other failure gets the general one.
    if (error == ERROR_NO_ASSOCIATION || reinterpret_cast<intptr_t>(run.hInstApp) == SE_ERR_NOASSOC)
      return BridgeAnswer::failure("没有能打开这种文件的程序：" + utf8(checked.path));
    return BridgeAnswer::failure("无法打开：" + utf8(checked.path));
  }
  return BridgeAnswer::success({{"opened", true}});
}

BridgeAnswer revealFile(const Json& args) {
  const bridge::Json path = args.contains("path") ? args["path"] : Json();
  CheckedPath checked = checkExistingTaskPath(path, engineFolder());
  if (!checked.ok) return BridgeAnswer::failure(checked.error);
  if (!takeUserInput()) return needsUserInput();
  // The checked path holds no quote, so it cannot end the argument early.
  const std::wstring parameters = L"/select,\"" + checked.path + L"\"";
  // Explorer's /select,"path" opens the containing folder with the item highlighted.
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns a value above 32 on success; 32 or less is an error code.
  if (reinterpret_cast<intptr_t>(result) <= 32) return BridgeAnswer::failure("无法打开所在文件夹：" + utf8(checked.path));
  return BridgeAnswer::success({{"shown", true}});
}

// Drive roots, the Windows and user folders, the program's own folder and
// every folder above it: no task's files are ever one of these.
bool protectedFolder(const std::wstring& path) {
  // Three units or fewer is a drive root such as "C:\". Checked paths are absolute and trimmed of
  // trailing backslashes only down to that length.
  if (path.size() <= 3) return true;
  std::vector<std::wstring> folders = {engineFolder()};
  wchar_t buffer[MAX_PATH] = {};
  // A lookup that fails leaves its folder out of the list. The buffer is reused because each
  // push_back copies its contents into a new string first.
  if (GetWindowsDirectoryW(buffer, MAX_PATH)) folders.push_back(buffer);
  if (GetEnvironmentVariableW(L"USERPROFILE", buffer, MAX_PATH)) folders.push_back(buffer);
  const std::wstring target = lower(path);
  // Example: with the program in c:\apps\tool, target c:\apps matches, since held starts with it
  // and has a backslash next. Target c:\app does not match, because held[6] is 's'. Target
  // c:\apps\tool\data is not caught by this test.
  for (const std::wstring& folder : folders) {
    const std::wstring held = lower(folder);
    if (held.empty()) continue;
    // The path is this folder, or a folder above it.
    if (held == target || (held.size() > target.size() && held.compare(0, target.size(), target) == 0 &&
                           held[target.size()] == L'\\'))
      return true;
  }
  return false;
}

// All paths must pass before anything is trashed, so one refused or protected path fails the whole
// request. Paths already gone are dropped, and identical normalised paths are kept once: "a/b" and
// "a\b" both become the same full path.
BridgeAnswer trashFiles(const Json& args) {
  const Json paths = args.contains("paths") ? args["paths"] : Json();
  if (!paths.is_array() || paths.empty()) return BridgeAnswer::failure("没有给出要删除的文件");
  if (paths.size() > kMaxTrashPaths) return BridgeAnswer::failure("一次要删除的文件太多");
  std::string name;
  if (args.contains("name")) {
    // The name is optional and appears only in the question. When it is given, it must be a string
    // of at most 1024 bytes.
    if (!args["name"].is_string() || args["name"].get_ref<const std::string&>().size() > kMaxNameBytes)
      return BridgeAnswer::failure("任务名称无效");
    name = args["name"].get<std::string>();
  }
  std::vector<std::wstring> existing;
  for (const Json& path : paths) {
    // The plain check is used here, not the existing-file one, because files missing on disk are
    // skipped rather than refused.
    CheckedPath checked = checkTaskPath(path, engineFolder());
    if (!checked.ok) return BridgeAnswer::failure(checked.error);
    if (protectedFolder(checked.path)) return BridgeAnswer::failure("不能删除这个位置：" + utf8(checked.path));
    if (GetFileAttributesW(checked.path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;  // never made, or gone
    if (std::find(existing.begin(), existing.end(), checked.path) == existing.end()) existing.push_back(checked.path);
  }
  if (existing.empty()) return BridgeAnswer::failure("任务的文件已不存在");

  std::wstring nameText;
  // Invalid UTF-8 leaves nameText empty, so the question simply omits the name.
  wideFromUtf8(name, nameText);
  std::wstring question = fromUtf8("确定要删除任务") + (nameText.empty() ? L"" : L"“" + nameText + L"”") +
                          fromUtf8("，并把它的 ") + std::to_wstring(existing.size()) +
                          fromUtf8(" 个文件移到回收站吗？\n\n");
  // With seven files, the sentence says 7, the box lists the first five, and an ellipsis follows.
  for (size_t i = 0; i < existing.size() && i < kPathsShown; ++i) question += existing[i] + L"\n";
  if (existing.size() > kPathsShown) question += fromUtf8("……");
  if (askUser(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return BridgeAnswer::success({{"trashed", 0}, {"cancelled", true}});

  // The shell wants the names one after another, each ended by a zero, and
  // one more zero after the last.
  std::wstring from;
  // Appending L'\0' as a character stores a real zero inside the string; c_str adds one more after
  // the explicit final zero.
  for (const std::wstring& path : existing) from += path + L'\0';
  from += L'\0';
  SHFILEOPSTRUCTW operation = {};
  operation.hwnd = nullptr;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // ALLOWUNDO sends items to the Recycle Bin instead of deleting them. The other flags suppress
  // the shell's confirmation, error and progress UI, since the user already agreed above.
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  const int result = SHFileOperationW(&operation);
  size_t left = 0;
  // Success is judged by what remains on disk as well as by the return code. Each path still
  // present is counted, so a partial run reports how many were left.
  for (const std::wstring& path : existing) left += GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (result != 0 || operation.fAnyOperationsAborted || left > 0)
    return BridgeAnswer::failure("有 " + std::to_string(left) + " 个文件没能移到回收站（可能正被其他程序使用）");
  return BridgeAnswer::success({{"trashed", existing.size()}, {"cancelled", false}});
}

}  // namespace

// A listed extension matches only when the name has at least one character before it. Example:
// "Setup.EXE" becomes "setup.exe" and matches. "notes.txt" falls through to
// AssocIsDangerous(".txt"), and a name without a dot counts as not runnable.
bool mayRunCode(const std::wstring& path) {
  const std::wstring name = lower(fileName(path));
  for (const wchar_t* extension : kRunnableExtensions) {
    const std::wstring ending = extension;
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  }
  const size_t dot = name.find_last_of(L'.');
  return dot != std::wstring::npos && AssocIsDangerous(name.c_str() + dot);
}

void registerFileActions() {
  bridge::registerBridgeAction("open", openFile);
  bridge::registerBridgeAction("reveal", revealFile);
  bridge::registerBridgeAction("trash", trashFiles);
}

}  // namespace desktop
