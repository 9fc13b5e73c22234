// The notification-area icon (its tooltip from "status", balloons from
// "notify", once per task) and links offered from the clipboard.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "desktop/clipboard_offer.h"
#include "desktop/launch_request.h"
#include "desktop/tray_icon.h"
#include "tests/desktop/desktop_test_support.h"

using namespace desktop;
using namespace desktoptest;

namespace {

// The window is never shown: it only gives the tray icon and the clipboard an owner handle.
HWND makeWindow() {
  return CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

// The texts of every tool of a tooltip window of another process (Wine's
// explorer draws the notification area: each icon's tip is a tool of its
// tooltip window, a balloon a tooltip window of its own). The window's own
// messages copy them into memory placed in that process.
std::vector<std::wstring> toolTexts(HWND tip) {
  DWORD owner = 0;
  GetWindowThreadProcessId(tip, &owner);
  // The tooltip window belongs to another process, so pointers sent in its messages must point
  // into that process's memory, which these rights let the test allocate, write and read.
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, owner);
  if (process == nullptr) return {};
  constexpr size_t kTextUnits = 1024;
  // One block holds the TTTOOLINFOW and, right after it, room for 1024 wide characters (2048
  // bytes); lpszText points at that second part.
  char* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(TTTOOLINFOW) + kTextUnits * 2, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  std::vector<std::wstring> texts;
  const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
  // At most 64 tools are read whatever the count, and none when the allocation failed.
  for (int i = 0; remote != nullptr && i < count && i < 64; ++i) {
    TTTOOLINFOW info = {};
    info.cbSize = sizeof info;
    info.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof info);
    // One zero unit is written before each query, so a tool whose text is not copied reads back
    // empty rather than as the previous tool's text.
    const wchar_t none = 0;
    WriteProcessMemory(process, remote + sizeof info, &none, sizeof none, nullptr);
    WriteProcessMemory(process, remote, &info, sizeof info, nullptr);
    // A tool the window will not enumerate adds nothing to the list.
    if (!SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(remote))) continue;
    wchar_t text[kTextUnits] = {};
    // Reading one unit less than the local buffer leaves its last element zero, so the text is
    // terminated even when all 1024 remote units are filled.
    ReadProcessMemory(process, remote + sizeof info, text, sizeof text - sizeof(wchar_t), nullptr);
    texts.push_back(text);
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return texts;
}

// What the shell shows: the texts of every tooltip window on the desktop.
std::vector<std::wstring> shellTexts() {
  std::vector<std::wstring> texts;
  // With a null parent FindWindowExW walks top-level windows after the previous match, so each
  // tooltip window on the desktop is visited once.
  for (HWND tip = FindWindowW(L"tooltips_class32", nullptr); tip != nullptr;
       tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(tip, &owner);
    // Tooltips of this test process are skipped: only what the shell draws counts.
    if (owner == GetCurrentProcessId()) continue;
    for (const std::wstring& text : toolTexts(tip)) texts.push_back(text);
  }
  return texts;
}

bool shellShows(const std::wstring& part, DWORD timeoutMs) {
  // Looks every 200 ms, so a timeout of 10000 gives up to 51 looks; messages are pumped first so
  // the owner window's pending messages are handled.
  for (DWORD waited = 0; waited <= timeoutMs; waited += 200) {
    pumpMessages();
    for (const std::wstring& text : shellTexts())
      if (text.find(part) != std::wstring::npos) return true;
    Sleep(200);
  }
  return false;
}

std::string allShellTexts() {
  std::string all;
  for (const std::wstring& text : shellTexts()) {
    // Brackets keep empty texts and the boundaries between texts visible in failure messages.
    all += '[';
    all += utf8(text);
    all += "] ";
  }
  return all;
}

void setClipboard(HWND owner, const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // The block holds the text and its terminating zero; clipboard data must come from movable
  // global memory.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

}  // namespace

TEST(TrayIcon, TheTooltipShowsSpeedsAndActiveTasks) {
  // Rates below 1024 stay whole bytes per second; 1536 becomes 1.50 KiB/s, and the larger cases
  // read 12.5 MiB/s and 150 GiB/s.
  EXPECT_EQ(trayTip(0, 0, 0), L"Larkspan\n下载 0 B/s  上传 0 B/s\n0 个任务进行中");
  EXPECT_EQ(trayTip(1536, 1023, 3), L"Larkspan\n下载 1.50 KiB/s  上传 1023 B/s\n3 个任务进行中");
  EXPECT_EQ(trayTip(12.5 * 1024 * 1024, 150.0 * 1024 * 1024 * 1024, 12),
            L"Larkspan\n下载 12.5 MiB/s  上传 150 GiB/s\n12 个任务进行中");
  // Even extreme values must fit in 127 characters, what the 128-unit tip field of NOTIFYICONDATAW
  // holds beside its terminating zero.
  EXPECT_LE(trayTip(1e15, 1e15, 1000000).size(), 127u);
}

TEST(TrayIcon, StatusAndBalloonsReachTheShellAndRepeatsAreDropped) {
  BridgeCalls bridge;
  registerTrayActions();
  HWND owner = makeWindow();
  ASSERT_TRUE(addTrayIcon(owner)) << "the shell took no icon";
  // The report goes through the bridge the same way a page call does.
  Json answer = bridge.call("status", {{"download", 2048}, {"upload", 0}, {"active", 2}});
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(currentTrayTip(), L"Larkspan\n下载 2.00 KiB/s  上传 0 B/s\n2 个任务进行中");

  // Checked in the shell's own tooltip windows, not just in the program's copy of the tip.
  EXPECT_TRUE(shellShows(L"2 个任务进行中", 10000)) << "the icon's tip is not in the notification area: " << allShellTexts();

  // The gid ties the balloon to one task for the repeat checks below.
  answer = bridge.call("notify", {{"kind", "complete"}, {"name", "影片 一.mkv"}, {"gid", "2089b05ecca3d829"}});
  EXPECT_EQ(answer["result"]["shown"], true) << answer.dump();
  EXPECT_TRUE(shellShows(L"影片 一.mkv", 15000)) << "no balloon with the task's name: " << allShellTexts();

  // The same task again (aria2 reports a torrent complete twice), and the
  // same task failing: one more balloon, for the new kind only.
  EXPECT_EQ(bridge.call("notify", {{"kind", "complete"}, {"name", "影片 一.mkv"}, {"gid", "2089b05ecca3d829"}})
                ["result"]["shown"],
            false);
  // Same gid with a new kind shows again: repeats are told apart by gid and kind together.
  EXPECT_EQ(bridge.call("notify", {{"kind", "error"}, {"name", "影片 一.mkv"}, {"gid", "2089b05ecca3d829"}})
                ["result"]["shown"],
            true);
  // Once removed, the shell no longer knows the icon.
  removeTrayIcon();
  // A modify aimed at the removed icon's owner window and id 1 must fail once the shell no longer
  // has it.
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = 1;
  data.uFlags = NIF_TIP;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data)) << "the icon is still there";
  DestroyWindow(owner);
}

TEST(TrayIcon, BadReportsAreRefused) {
  BridgeCalls bridge;
  registerTrayActions();
  // Each case breaks one rule: a negative rate, a text rate, a fractional count, a missing field,
  // an unknown kind, a missing name, a 5000-character name and a numeric gid.
  const std::pair<const char*, Json> cases[] = {
      {"status", {{"download", -1}, {"upload", 0}, {"active", 0}}},
      {"status", {{"download", "fast"}, {"upload", 0}, {"active", 0}}},
      {"status", {{"download", 1}, {"upload", 1}, {"active", 1.5}}},
      {"status", {{"download", 1}, {"upload", 1}}},
      {"notify", {{"kind", "deleted"}, {"name", "a"}}},
      {"notify", {{"kind", "complete"}}},
      {"notify", {{"kind", "complete"}, {"name", std::string(5000, 'x')}}},
      {"notify", {{"kind", "complete"}, {"name", "a"}, {"gid", 5}}},
  };
  for (const auto& [action, args] : cases) EXPECT_EQ(bridge.call(action, args)["ok"], false) << action << args.dump();
}

TEST(ClipboardLinks, OneLinkIsTakenFromTheText) {
  // After trimming blanks and line ends, only a text that is one http, https, ftp or magnet link
  // is taken; words around it, two links, a file URL, empty text or a link longer than
  // kMaxLinkUnits give an empty result.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"  https://example.org/a.iso\r\n", L"https://example.org/a.iso"},
      {L"magnet:?xt=urn:btih:abc", L"magnet:?xt=urn:btih:abc"},
      {L"ftp://h/x", L"ftp://h/x"},
      {L"see https://example.org/a.iso", L""},
      {L"https://a/1\nhttps://a/2", L""},
      {L"file:///C:/x", L""},
      {L"", L""},
      {L"https://example.org/" + std::wstring(kMaxLinkUnits, L'a'), L""},
  };
  for (const auto& [text, link] : cases) EXPECT_EQ(linkInClipboardText(text), link) << utf8(text.substr(0, 40));
}

TEST(ClipboardLinks, ALinkIsOfferedToThePageOncePerRun) {
  BridgeCalls bridge;
  // The record of links already offered is cleared, so links from earlier tests cannot hide this
  // offer; the bridge is told the page is ready before any offer.
  forgetOfferedLinks();
  ASSERT_EQ(bridge.call("ready", Json::object())["ok"], true);
  HWND owner = makeWindow();
  setClipboard(owner, L"https://example.org/新.iso");
  // Rescans every script sent to the page so far and keeps the data of each clipboardLink event,
  // so each call counts all offers made in the test.
  auto offers = [&] {
    std::vector<Json> found;
    for (const std::string& script : bridge.scripts()) {
      Json message = bridgetest::receivedBy(script);
      if (message.value("event", "") == "clipboardLink") found.push_back(message["data"]);
    }
    return found;
  };
  offerClipboardLink(owner);
  EXPECT_EQ(offers(), (std::vector<Json>{Json{{"uri", "https://example.org/新.iso"}}}));
  // The same link a second time adds no event.
  offerClipboardLink(owner);
  EXPECT_EQ(offers().size(), 1u) << "offered again";
  // Text that is not a link adds none either.
  setClipboard(owner, L"just words");
  offerClipboardLink(owner);
  EXPECT_EQ(offers().size(), 1u);
  DestroyWindow(owner);
}
