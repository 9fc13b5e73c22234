/*
 * Keeps one notification-area icon for a window and serves the page's "status" and "notify" bridge
 * actions. Shared state links them: owner and shown record the icon addTrayIcon added. tip keeps
 * the latest tooltip, so a re-added icon shows current speeds. notified remembers which balloons
 * were already sent. removeTrayIcon clears owner, after which restoreTrayIcon does nothing.
 */
#include "desktop/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <set>

#include "bridge/bridge.h"
#include "desktop/ask_user.h"
#include "desktop/task_paths.h"

namespace desktop {
namespace {

using bridge::BridgeAnswer;
using bridge::Json;

constexpr UINT kIconId = 1;
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxGidBytes = 64;
// When this many notices are remembered, the set is emptied, so a task may be announced again
// after that.
constexpr size_t kMaxNotified = 10000;

HWND owner = nullptr;
bool shown = false;
std::wstring tip = L"Larkspan";
std::set<std::string> notified;

// Every call names the same icon by owner window and id 1; callers fill in only the fields their
// flags select.
NOTIFYICONDATAW iconData(UINT flags) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = kIconId;
  data.uFlags = flags;
  return data;
}

// Copies at most capacity-1 units and always ends with a terminator.
void copyText(wchar_t* target, size_t capacity, const std::wstring& text) {
  const size_t n = std::min(text.size(), capacity - 1);
  text.copy(target, n);
  target[n] = 0;
}

// Rejects non-numbers, NaN, infinities, negatives and values above the limit.
bool validNumber(const Json& value, double limit) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0 &&
         value.get<double>() <= limit;
}

BridgeAnswer onStatus(const Json& args) {
  const double kMaxSpeed = 1e15;
  if (!args.contains("download") || !validNumber(args["download"], kMaxSpeed) || !args.contains("upload") ||
      !validNumber(args["upload"], kMaxSpeed))
    return BridgeAnswer::failure("速度应为不小于 0 的数");
  // Unsigned-only rules out negative and fractional counts, and the cap of one million keeps the
  // long long read below in range.
  if (!args.contains("active") || !args["active"].is_number_unsigned() || args["active"].get<uint64_t>() > 1000000)
    return BridgeAnswer::failure("任务数应为不小于 0 的整数");
  // The tooltip is stored even while no icon is shown, so a later add uses it.
  tip = trayTip(args["download"].get<double>(), args["upload"].get<double>(), args["active"].get<long long>());
  if (shown) {
    NOTIFYICONDATAW data = iconData(NIF_TIP);
    copyText(data.szTip, std::size(data.szTip), tip);
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }
  return BridgeAnswer::success();
}

BridgeAnswer onNotify(const Json& args) {
  const std::string kind = args.contains("kind") && args["kind"].is_string() ? args["kind"].get<std::string>() : "";
  if (kind != "complete" && kind != "error") return BridgeAnswer::failure("通知的种类无效");
  if (!args.contains("name") || !args["name"].is_string() ||
      args["name"].get_ref<const std::string&>().size() > kMaxNameBytes)
    return BridgeAnswer::failure("任务名称无效");
  std::string gid;
  if (args.contains("gid")) {
    if (!args["gid"].is_string() || args["gid"].get_ref<const std::string&>().size() > kMaxGidBytes)
      return BridgeAnswer::failure("任务编号无效");
    gid = args["gid"].get<std::string>();
  }
  std::wstring name;
  if (!wideFromUtf8(args["name"].get<std::string>(), name)) return BridgeAnswer::failure("任务名称无效");
  // Once per task and kind, as the page's own notices.
  const std::string seen = kind + "\n" + (gid.empty() ? args["name"].get<std::string>() : gid);
  if (notified.count(seen)) return BridgeAnswer::success({{"shown", false}});
  if (notified.size() >= kMaxNotified) notified.clear();
  notified.insert(seen);
  if (!shown) return BridgeAnswer::success({{"shown", false}});
  NOTIFYICONDATAW data = iconData(NIF_INFO);
  copyText(data.szInfoTitle, std::size(data.szInfoTitle), fromUtf8(kind == "complete" ? "下载完成" : "下载出错"));
  copyText(data.szInfo, std::size(data.szInfo), name.empty() ? fromUtf8("（未命名任务）") : name);
  data.dwInfoFlags = kind == "complete" ? NIIF_INFO : NIIF_WARNING;
  return BridgeAnswer::success({{"shown", Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE}});
}

}  // namespace

std::wstring formatSpeed(double bytes) {
  static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
  int unit = 0;
  // Divides by 1024 until below 1024 or at PiB. Example: 1536000 gives 1500, then 1.46 MiB,
  // printed "1.46 MiB/s". Values get two decimals below 10, one below 100, and none above.
  while (bytes >= 1024 && unit < 5) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%.0f B/s", bytes);
  else
    std::snprintf(text, sizeof text, bytes < 10 ? "%.2f %s/s" : bytes < 100 ? "%.1f %s/s" : "%.0f %s/s", bytes,
                  units[unit]);
  return fromUtf8(text);
}

std::wstring trayTip(double download, double upload, long long active) {
  std::wstring text = L"Larkspan\n" + fromUtf8("下载 ") + formatSpeed(download) + fromUtf8("  上传 ") +
                      formatSpeed(upload) + L"\n" + std::to_wstring(active) + fromUtf8(" 个任务进行中");
  // Cut to 127 units so the tip fits szTip with its terminator.
  if (text.size() > 127) text.resize(127);
  return text;
}

std::wstring currentTrayTip() { return tip; }

UINT taskbarCreatedMessage() {
  // Registered once. The shell broadcasts this message when the taskbar is recreated, and the icon
  // must then be added again.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

bool addTrayIcon(HWND window) {
  owner = window;
  NOTIFYICONDATAW data = iconData(NIF_ICON | NIF_TIP | NIF_MESSAGE);
  data.uCallbackMessage = kTrayMessage;
  // Loads icon resource 1 at small-icon size, falling back to the stock application icon.
  data.hIcon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  if (data.hIcon == nullptr) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  copyText(data.szTip, std::size(data.szTip), tip);
  // shown records whether NIM_ADD succeeded; status and notify update the icon only while it is
  // true.
  shown = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  return shown;
}

void restoreTrayIcon() {
  if (owner != nullptr) addTrayIcon(owner);
}

void removeTrayIcon() {
  if (shown) {
    NOTIFYICONDATAW data = iconData(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  shown = false;
  owner = nullptr;
}

void registerTrayActions() {
  bridge::registerBridgeAction("status", onStatus);
  bridge::registerBridgeAction("notify", onNotify);
}

}  // namespace desktop
