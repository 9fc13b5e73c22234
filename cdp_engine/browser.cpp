#include "cdp_engine/browser.h"

#include <vector>

namespace cdp {
namespace {

constexpr DWORD kStartTimeoutMs = 45000;

using UnixNameFunction = char*(CDECL*)(const wchar_t*);
using DosNameFunction = wchar_t*(CDECL*)(const char*);

FARPROC wineFunction(const char* name) { return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name); }

std::wstring environment(const wchar_t* name) {
  wchar_t buffer[32768];
  DWORD size = GetEnvironmentVariableW(name, buffer, 32768);
  return size > 0 && size < 32768 ? std::wstring(buffer, size) : std::wstring();
}

bool isFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring profileFolder() {
  std::wstring base = environment(L"LOCALAPPDATA");
  if (base.empty()) {
    wchar_t temp[MAX_PATH + 1];
    DWORD size = GetTempPathW(MAX_PATH + 1, temp);
    base = std::wstring(temp, size);
  }
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  std::wstring folder = base + L"\\Larkspan";
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\Browser";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}


std::wstring dosName(const char* unixPath) {
  auto function = reinterpret_cast<DosNameFunction>(wineFunction("wine_get_dos_file_name"));
  if (function == nullptr) return {};
  wchar_t* name = function(unixPath);
  if (name == nullptr) return {};
  std::wstring result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

bool readPortFile(const std::wstring& file, BrowserEndpoint& endpoint) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  char buffer[512];
  DWORD got = 0;
  BOOL ok = ReadFile(handle, buffer, sizeof buffer - 1, &got, nullptr);
  CloseHandle(handle);
  if (!ok) return false;
  std::string text(buffer, got);
  size_t lineEnd = text.find('\n');
  if (lineEnd == std::string::npos) return false;  // still being written
  int port = atoi(text.substr(0, lineEnd).c_str());
  std::string path = text.substr(lineEnd + 1);
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r' || path.back() == ' ')) path.pop_back();
  if (port <= 0 || port > 65535 || path.rfind("/devtools/browser/", 0) != 0) return false;
  endpoint = {port, path};
  return true;
}

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// What the page does not need is switched off; each switch was measured
// with Debian's headless shell under Wine (bench/cdp_engine/README.md).
std::wstring browserSwitches(bool wine) {
  std::wstring switches =
      L"--no-first-run --no-default-browser-check --disable-background-networking"
      L" --disable-component-update --disable-sync --mute-audio"
      // Background work the page never uses.
      L" --disable-extensions --disable-default-apps --disable-component-extensions-with-background-pages"
      L" --disable-client-side-phishing-detection --disable-domain-reliability --disable-breakpad --no-pings"
      L" --metrics-recording-only --disable-hang-monitor"
      // LocalNetworkAccessChecks: without it the browser refuses the page's
      // requests to the download engine on the loopback.
      L" --disable-features=LocalNetworkAccessChecks,Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,"
      L"BackForwardCache"
      // One renderer for the one page; the GPU (here only the compositor)
      // and the network service in the browser process, not in processes of
      // their own.
      L" --renderer-process-limit=1 --in-process-gpu --enable-features=NetworkServiceInProcess2";
  // Debian's Chromium under Wine: no GPU in a headless run, and as the
  // superuser it refuses to start with its sandbox; without the sandbox the
  // zygotes that prepare sandboxed children are of no use.
  if (wine) switches += L" --disable-gpu --no-sandbox --no-zygote --log-level=3";
  // No page is named: the browser then opens no tab (and no renderer) of
  // its own beside the views' pages.
  return switches;
}

}  // namespace

std::string unixName(const std::wstring& path) {
  auto function = reinterpret_cast<UnixNameFunction>(wineFunction("wine_get_unix_file_name"));
  if (function == nullptr) return {};
  char* name = function(path.c_str());
  if (name == nullptr) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

BrowserPlaces BrowserPlaces::ofThisMachine() {
  BrowserPlaces places;
  places.chosen = environment(L"LARKSPAN_BROWSER");
  places.wine = runningOnWine();
  places.programFiles = environment(L"ProgramFiles");
  places.programFilesX86 = environment(L"ProgramFiles(x86)");
  places.localAppData = environment(L"LOCALAPPDATA");
  return places;
}

std::vector<std::wstring> browserCandidates(const BrowserPlaces& places) {
  if (!places.chosen.empty()) return {places.chosen};
  std::vector<std::wstring> candidates;
  if (places.wine)
    for (const char* linuxBrowser : {"/usr/lib/chromium/chromium-headless-shell", "/usr/bin/chromium"})
      if (std::wstring name = dosName(linuxBrowser); !name.empty()) candidates.push_back(name);
  for (const std::wstring& base : {places.programFilesX86, places.programFiles})
    if (!base.empty()) candidates.push_back(base + L"\\Microsoft\\Edge\\Application\\msedge.exe");
  for (const std::wstring& base : {places.programFiles, places.programFilesX86, places.localAppData})
    if (!base.empty()) candidates.push_back(base + L"\\Google\\Chrome\\Application\\chrome.exe");
  return candidates;
}

std::wstring findBrowser(const BrowserPlaces& places, const std::function<bool(const std::wstring&)>& isFile) {
  for (const std::wstring& candidate : browserCandidates(places))
    if (isFile(candidate)) return candidate;
  return {};
}

bool runningOnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool BrowserProcess::advertised(BrowserEndpoint& endpoint) {
  return readPortFile(profileFolder() + L"\\DevToolsActivePort", endpoint);
}

bool BrowserProcess::start(BrowserEndpoint& endpoint, std::wstring& error) {
  const std::wstring profile = profileFolder();
  const std::wstring portFile = profile + L"\\DevToolsActivePort";
  const std::wstring browser = findBrowser(BrowserPlaces::ofThisMachine(), isFile);
  if (browser.empty()) {
    error = L"找不到浏览器（Microsoft Edge、Google Chrome 或 Chromium），无法显示页面。";
    return false;
  }
  // A stale file from an earlier browser would hand out a dead port.
  DeleteFileW(portFile.c_str());

  std::wstring profileArgument = profile;
  const bool wine = runningOnWine();
  if (wine) {
    std::string linuxProfile = unixName(profile);
    if (!linuxProfile.empty()) profileArgument = widen(linuxProfile);
  }
  std::wstring command =
      quoted(browser) + L" --headless --remote-debugging-port=0 --user-data-dir=" + quoted(profileArgument) + L" ";
  // For measuring a switch's worth on a machine: the switches below replaced.
  const std::wstring trial = environment(L"LARKSPAN_BROWSER_SWITCHES");
  command += trial.empty() ? browserSwitches(wine) : trial;

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started = {};
  std::vector<wchar_t> commandLine(command.begin(), command.end());
  commandLine.push_back(L'\0');
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &started)) {
    error = L"无法启动浏览器：" + browser;
    return false;
  }
  if (started.hThread != nullptr) CloseHandle(started.hThread);
  process_ = started.hProcess;  // null under Wine for a Linux browser
  if (process_ != nullptr) {
    job_ = CreateJobObjectW(nullptr, nullptr);
    if (job_ != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
      AssignProcessToJobObject(job_, process_);
    }
  }

  const DWORD begin = GetTickCount();
  while (GetTickCount() - begin < kStartTimeoutMs) {
    if (readPortFile(portFile, endpoint)) return true;
    if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) break;
    Sleep(50);
  }
  error = L"浏览器没有打开调试端口：" + browser;
  release();
  return false;
}

void BrowserProcess::release() {
  if (process_ != nullptr) {
    WaitForSingleObject(process_, 3000);
    CloseHandle(process_);
    process_ = nullptr;
  }
  if (job_ != nullptr) {
    CloseHandle(job_);  // ends whatever of the browser is still running
    job_ = nullptr;
  }
}

}  // namespace cdp
