#include "cdp_engine/page_requests.h"

#include <commdlg.h>

#include <cstring>

#include "cdp_engine/browser.h"
#include "cdp_engine/engine.h"
#include "cdp_engine/program_calls.h"
#include "cdp_engine/text.h"
#include "cdp_engine/trace.h"
#include "cdp_engine/views.h"

namespace cdp {
namespace {

// wkeNavigationType: link clicked, form submitted, back/forward, reload,
// form resubmitted, other.
constexpr int kLinkClicked = 0;
constexpr int kFormSubmitted = 1;
constexpr int kBackForward = 2;
constexpr int kReload = 3;
constexpr int kOther = 5;
constexpr size_t kMaxChosenFiles = 1000;

void send(View& view, const std::string& method, const std::string& params) {
  engine().connection.send(method, params, view.session);
}

std::string filesJson(const std::vector<std::wstring>& files) {
  std::string list = "[";
  for (const std::wstring& file : files) {
    const std::string name = browserPath(file);
    if (name.empty()) continue;
    if (list.size() > 1) list += ',';
    list += quoteJson(name);
  }
  return list + "]";
}

// The names a multiple-selection dialog answers: the folder, a zero, each
// name and a zero, and one more zero; a single choice is one full path.
std::vector<std::wstring> chosenFiles(const wchar_t* buffer) {
  std::vector<std::wstring> names;
  for (const wchar_t* at = buffer; *at != 0 && names.size() <= kMaxChosenFiles; at += wcslen(at) + 1)
    names.push_back(at);
  if (names.size() <= 1) return names;
  std::vector<std::wstring> files;
  for (size_t i = 1; i < names.size(); ++i) files.push_back(names[0] + L"\\" + names[i]);
  return files;
}

// Schemes a tab loads; a navigation to any other never leaves the page.
bool loadableScheme(const std::string& url) {
  for (const char* scheme : {"http:", "https:", "file:", "ftp:", "data:", "blob:", "about:", "filesystem:"})
    if (url.compare(0, strlen(scheme), scheme) == 0) return true;
  return false;
}

}  // namespace

int navigationType(const std::string& reason) {
  if (reason == "anchorClick") return kLinkClicked;
  if (reason.rfind("formSubmission", 0) == 0) return kFormSubmitted;
  if (reason == "reload") return kReload;
  if (reason == "historyNavigation") return kBackForward;
  return kOther;
}

std::string browserPath(const std::wstring& path) {
  if (runningOnWine()) return unixName(path);
  return utf8(path);
}

namespace {

// Asks the program; true when it lets the navigation go on.
bool programAllows(View& view, const std::string& url, int type) {
  auto found = view.events.find("wkeOnNavigation");
  if (found == view.events.end() || found->second.routine == nullptr) return true;
  const intptr_t answer = fireEvent(view, "wkeOnNavigation", {type, makeString(wide(url))});
  trace("navigation " + url.substr(0, 200) + ((answer & 0xFF) ? " goes on" : " cancelled"));
  return (answer & 0xFF) != 0;
}

}  // namespace

void onNavigationRequested(View& view, const Json& params) {
  // The page's own document only: a frame inside it is not the view.
  if (params["frameId"].text != view.targetId) return;
  const std::string url = params["url"].text;
  // A scheme the browser cannot load never leaves the page anyway (and a
  // stop would also stop what the page itself is loading); any other
  // cancelled navigation is stopped before it commits.
  if (!programAllows(view, url, navigationType(params["reason"].text)) && loadableScheme(url))
    send(view, "Page.stopLoading", "{}");
}

void onNavigationStopped(View& view, const std::string& url) {
  // The page script stopped it already; only a scheme no tab can load is
  // reported this way (anything else would be a navigation that never was).
  if (loadableScheme(url)) return;
  programAllows(view, url, kOther);
}

void onFileChooserOpened(View& view, const Json& params) {
  const bool multiple = params["mode"].text == "selectMultiple";
  const long long node = params["backendNodeId"].integer();
  std::vector<wchar_t> buffer(multiple ? 64 * 1024 : 4 * MAX_PATH, L'\0');
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = view.host;
  // The page's accept list is not in the event: every file may be chosen.
  static const wchar_t kFilter[] = L"所有文件 (*.*)\0*.*\0";
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                 (multiple ? OFN_ALLOWMULTISELECT : 0);
  // The view may be gone when the dialog returns: look it up again then.
  const intptr_t handle = view.handle;
  const bool chosen = GetOpenFileNameW(&dialog) != FALSE;
  View* still = findView(handle);
  if (!chosen || still == nullptr) return;  // cancelled: the input keeps what it had
  const std::string files = filesJson(chosenFiles(buffer.data()));
  trace("chosen " + files);
  send(*still, "DOM.setFileInputFiles", "{\"files\":" + files + ",\"backendNodeId\":" + std::to_string(node) + "}");
}

void dropFiles(View& view, POINT client, const std::vector<std::wstring>& files) {
  const std::string data = "{\"items\":[],\"files\":" + filesJson(files) + ",\"dragOperationsMask\":1}";
  const std::string at = "\"x\":" + std::to_string(client.x) + ",\"y\":" + std::to_string(client.y);
  for (const char* type : {"dragEnter", "dragOver", "drop"})
    send(view, "Input.dispatchDragEvent", std::string("{\"type\":\"") + type + "\"," + at + ",\"data\":" + data + "}");
}

}  // namespace cdp
