/*
 * Runs the real program for end-to-end tests under Wine and watches it from outside. RunFolder
 * prepares a temporary folder with the executable, the engine library and the configuration.
 * Program starts the executable there with extra environment variables and drives its main window
 * by posting window messages to it. PageProbe connects to the program's browser over the DevTools
 * protocol and evaluates script in one page, reusing the session that attach opened. The free
 * functions cover loopback sockets, polling, Wine path conversion, reading the browser's process
 * tree from /proc and raw HTTP calls to the download engine's JSON-RPC port. FileServer serves one
 * fixed body over HTTP on its own thread for as long as the object lives.
 */
#include "program_driver.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stb_image.h>

#include <map>
#include <set>

#include "cdp_engine/base64.h"

namespace lktest {
namespace {

// The folder of the running test executable, found by cutting the module path at its last
// backslash; RunFolder copies the program from there.
std::wstring testFolder() {
  wchar_t path[MAX_PATH];
  DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, size);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// Returns empty both when the variable is unset (size 0) and when it does not fit (the returned
// size is then the needed size, 4096 or more), so both read as absent.
std::wstring environment(const wchar_t* name) {
  wchar_t buffer[4096];
  DWORD size = GetEnvironmentVariableW(name, buffer, 4096);
  return size > 0 && size < 4096 ? std::wstring(buffer, size) : std::wstring();
}

// Packs x into the low word and y into the high word, the form mouse messages use for client
// coordinates.
LPARAM pointWord(Point at) { return MAKELPARAM(at.x, at.y); }

}  // namespace

// Runs WSAStartup once per process through a static local that is set up on the first call; later
// calls return the cached result.
bool winsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

// Polls every 200 ms. A last check after the timeout lets a condition that became true during the
// final sleep still count, and the unsigned tick difference keeps working when the tick count
// wraps.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD begin = GetTickCount();
  while (GetTickCount() - begin < timeoutMs) {
    if (condition()) return true;
    Sleep(200);
  }
  return condition();
}

uintptr_t connectLoopback(int port) {
  if (!winsockReady()) return INVALID_SOCKET;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  // On Windows SO_RCVTIMEO takes a DWORD in milliseconds, so a silent peer makes recv fail after
  // 20 s instead of blocking forever.
  DWORD limit = 20000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  return s;
}

// The zeroed address asks for port 0, so the system picks a free port and getsockname reads it
// back into port; the backlog is 8.
uintptr_t listenLoopback(int& port) {
  if (!winsockReady()) return INVALID_SOCKET;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  port = ntohs(address.sin_port);
  return s;
}

// send may accept only part of the data, so the loop continues from the offset already sent; a
// zero or negative result stops it with false.
bool sendAll(uintptr_t s, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    int sent = send(s, data.data() + done, static_cast<int>(data.size() - done), 0);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// The explicit length means no terminator is converted. Empty input returns early because a zero
// length makes the conversion fail.
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

// wine_get_unix_file_name exists only in Wine's kernel32, so elsewhere the result is empty; the
// returned buffer belongs to the process heap and is freed there.
std::string unixName(const std::wstring& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  auto function =
      reinterpret_cast<UnixName>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  char* name = function != nullptr ? function(path.c_str()) : nullptr;
  if (name == nullptr) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// The inverse of unixName, with the same lookup and the same freeing of the returned buffer.
std::wstring dosPath(const std::string& unixPath) {
  using DosName = wchar_t*(CDECL*)(const char*);
  auto function =
      reinterpret_cast<DosName>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name"));
  if (function == nullptr) return {};
  wchar_t* name = function(unixPath.c_str());
  if (name == nullptr) return {};
  std::wstring result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// True only for an existing entry that is not a directory.
bool fileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A set LK_TEST_BROWSER is the only candidate and is returned only if its DOS name exists, with no
// fallback; otherwise the two fixed Unix paths are tried in order.
std::string testBrowser() {
  const std::wstring chosen = environment(L"LK_TEST_BROWSER");
  if (!chosen.empty()) {
    std::string path(chosen.begin(), chosen.end());
    return fileExists(dosPath(path)) ? path : std::string();
  }
  for (const char* path : {"/usr/lib/chromium/chromium-headless-shell", "/usr/bin/chromium"})
    if (fileExists(dosPath(path))) return path;
  return {};
}

// The program is told which browser to use only when the test chose one, and it gets the DOS form
// of the path; otherwise it does its own search.
std::vector<std::wstring> browserEnvironment() {
  if (environment(L"LK_TEST_BROWSER").empty()) return {};
  return {L"LARKSPAN_BROWSER=" + dosPath(testBrowser())};
}

BrowserTree browserTree() {
  // The browser started by the program is recognised by its profile argument, the Unix name of the
  // program's Browser folder under LOCALAPPDATA.
  const std::string profile =
      "--user-data-dir=" + unixName(environment(L"LOCALAPPDATA") + L"\\Larkspan\\Browser");
  const std::wstring proc = dosPath("/proc");
  struct Process {
    int parent = 0;
    std::string command;
  };
  std::map<int, Process> all;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((proc + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    // Only /proc entries whose names begin with a digit are processes.
    if (entry.cFileName[0] < L'0' || entry.cFileName[0] > L'9') continue;
    const std::wstring folder = proc + L"\\" + entry.cFileName;
    std::string stat = readFile(folder + L"\\stat");
    // The process name in stat is in parentheses and may itself contain spaces or ')', so parsing
    // starts after the last ')', and +2 skips ") ".
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    Process process;
    // After the name: state, then the parent's id.
    if (sscanf(stat.c_str() + close + 2, "%*c %d", &process.parent) != 1) continue;
    process.command = readFile(folder + L"\\cmdline");
    // cmdline separates arguments with NUL bytes; they become spaces so substring search works
    // across the whole line.
    for (char& c : process.command)
      if (c == 0) c = ' ';
    all[_wtoi(entry.cFileName)] = process;
  } while (FindNextFileW(search, &entry));
  FindClose(search);

  BrowserTree tree;
  std::set<int> members;
  // The main process has the profile argument but no --type=, which marks child processes; if
  // several match, the highest pid wins, since the map is ordered.
  for (const auto& [pid, process] : all)
    if (process.command.find(profile) != std::string::npos && process.command.find("--type=") == std::string::npos) {
      tree.mainProcess = pid;
      tree.mainCommand = process.command;
      members.insert(pid);
    }
  // Adds children of members until a pass adds nothing, so the count covers the main process and
  // all its descendants; with no main process it stays 0.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, process] : all)
      if (members.count(process.parent) != 0 && members.insert(pid).second) grew = true;
  }
  tree.processes = static_cast<int>(members.size());
  return tree;
}

// Launches /bin/kill through Wine using its DOS path; true means only that kill was started, not
// that the process died.
bool killLinuxProcess(int pid) {
  std::wstring command = L"kill -9 " + std::to_wstring(pid);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(dosPath("/bin/kill").c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started))
    return false;
  // A Linux program runs detached: no handles to wait on.
  if (started.hThread != nullptr) CloseHandle(started.hThread);
  if (started.hProcess != nullptr) CloseHandle(started.hProcess);
  return true;
}

// Reads the whole file while allowing every kind of sharing, so files the program keeps open can
// be read; a file that cannot be opened reads as empty, the same as an empty file.
std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string data;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
  CloseHandle(file);
  return data;
}

// ---- run folder ----

RunFolder::RunFolder(RunFolderOptions options) {
  // GetTempPathW returns a length without the terminator, and the path already ends in a
  // backslash; the process id and tick count keep folders from different tests apart.
  wchar_t temp[MAX_PATH + 1];
  DWORD size = GetTempPathW(MAX_PATH + 1, temp);
  path_ = std::wstring(temp, size) + L"lk-cdp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount());
  CreateDirectoryW(path_.c_str(), nullptr);
  const std::wstring here = testFolder();
  // The engine library comes from the cdp subfolder next to the tests and lands beside the
  // executable.
  CopyFileW((here + L"\\Larkspan.exe").c_str(), (path_ + L"\\Larkspan.exe").c_str(), FALSE);
  CopyFileW((here + L"\\cdp\\node.dll").c_str(), (path_ + L"\\node.dll").c_str(), FALSE);
  // LK_SOURCE_DIR is a Unix path, so every source file is converted with dosPath before copying.
  const std::string source = LK_SOURCE_DIR;
  for (const char* name : {"aria2.conf", "aria2.session"})
    CopyFileW(dosPath(source + "/conf/" + name).c_str(), (path_ + L"\\" + widen(name)).c_str(), FALSE);
  // A secret of the test's own, which the program keeps, so aria2Call knows it.
  HANDLE conf = CreateFileW((path_ + L"\\aria2.conf").c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // The secret line is appended to the copied configuration; if the file cannot be opened it stays
  // without one.
  if (conf != INVALID_HANDLE_VALUE) {
    const std::string line = std::string("\nrpc-secret=") + kTestSecret + "\n";
    DWORD written = 0;
    WriteFile(conf, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(conf);
  }
  // The wrapper script is copied under the executable's name the program looks for.
  if (options.withDownloadEngine)
    CopyFileW(dosPath(source + "/cdp_engine/aria2c_wrapper.sh").c_str(), (path_ + L"\\aria2c.exe").c_str(), FALSE);
}

RunFolder::~RunFolder() {
  // The folder is left for a look after a failure; the prefix is thrown
  // away with the next test run.
}

// ---- the program ----

Program::Program(const RunFolder& folder, const std::vector<std::wstring>& environment) {
  // The block holds the current variables followed by the extra ones, each NUL-terminated, with
  // one more NUL at the end.
  std::wstring block;
  if (wchar_t* current = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = current; *entry != 0; entry += wcslen(entry) + 1) block.append(entry).push_back(0);
    FreeEnvironmentStringsW(current);
  }
  for (const std::wstring& entry : environment) block.append(entry).push_back(0);
  block.push_back(0);
  std::wstring exe = folder.path() + L"\\Larkspan.exe";
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  // CREATE_UNICODE_ENVIRONMENT is needed because the block is wide. If the start fails, process_
  // is never set, and running() and the destructor treat the program as not running.
  if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                     folder.path().c_str(), &startup, &started)) {
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    processId_ = started.dwProcessId;
  }
}

// Asks for a normal close for up to 30 s, then terminates the process.
Program::~Program() {
  if (process_ == nullptr) return;
  if (!close(30000)) TerminateProcess(process_, 1);
  CloseHandle(process_);
}

// Running means started and not yet signalled.
bool Program::running() const { return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// A cached window is reused while it still exists; otherwise the process's windows are searched.
HWND Program::mainWindow(DWORD timeoutMs) {
  if (window_ != nullptr && IsWindow(window_)) return window_;
  struct Search {
    DWORD processId;
    HWND found;
  } search = {processId_, nullptr};
  const DWORD begin = GetTickCount();
  // At least one look, even with no time to wait.
  for (bool first = true; search.found == nullptr && running() && (first || GetTickCount() - begin < timeoutMs);
       first = false) {
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          auto* s = reinterpret_cast<Search*>(parameter);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          // The first visible, captioned window of the process that is not of the dialog class
          // becomes the main window.
          if (owner == s->processId && IsWindowVisible(window) &&
              (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION && wcscmp(name, L"#32770") != 0) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(100);
  }
  window_ = search.found;
  return window_;
}

std::wstring Program::caption() {
  wchar_t text[256] = {};
  if (HWND window = mainWindow(0)) GetWindowTextW(window, text, 256);
  return text;
}

bool Program::waitForCaption(const std::wstring& text, DWORD timeoutMs) {
  // Any top-level window of the process with that caption becomes the main
  // window: the first one seen may be another (still without a caption).
  struct Search {
    DWORD processId;
    const std::wstring* text;
    HWND found;
  } search = {processId_, &text, nullptr};
  const DWORD begin = GetTickCount();
  // Returns false at once if the process ends; the caption must match exactly and is read up to
  // 255 characters.
  while (GetTickCount() - begin < timeoutMs && running()) {
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          auto* s = reinterpret_cast<Search*>(parameter);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t caption[256] = {};
          if (owner == s->processId && IsWindowVisible(window) && GetWindowTextW(window, caption, 256) > 0 &&
              *s->text == caption) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      window_ = search.found;
      return true;
    }
    Sleep(100);
  }
  return false;
}

// True at once if the program is not running. Without a main window nothing is posted and the call
// only waits.
bool Program::close(DWORD timeoutMs) {
  if (!running()) return true;
  if (HWND window = mainWindow(0)) PostMessageW(window, WM_CLOSE, 0, 0);
  return WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

// Posts move, press and release at client coordinates straight to the window's queue, bypassing
// real input, with no delay between them.
void Program::click(Point at) {
  HWND window = mainWindow(0);
  PostMessageW(window, WM_MOUSEMOVE, 0, pointWord(at));
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pointWord(at));
  PostMessageW(window, WM_LBUTTONUP, 0, pointWord(at));
}

// WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, hence ClientToScreen.
// The delta goes in the high word of wParam as a signed short, so -120 becomes 0xFF88.
void Program::wheel(Point at, int delta) {
  HWND window = mainWindow(0);
  POINT screen = {at.x, at.y};
  ClientToScreen(window, &screen);
  PostMessageW(window, WM_MOUSEMOVE, 0, pointWord(at));
  PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
               MAKELPARAM(screen.x, screen.y));
}

void Program::typeCharacters(const std::wstring& text) {
  // Each UTF-16 unit is posted as its own WM_CHAR with repeat count 1, so a surrogate pair goes as
  // two messages.
  for (wchar_t c : text) PostMessageW(mainWindow(0), WM_CHAR, c, 1);
}

void Program::pressKey(unsigned virtualKey) {
  // lParam holds repeat count 1 and the scan code in bits 16-23; key-up also sets bit 30
  // (previously down) and bit 31 (released).
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
  PostMessageW(mainWindow(0), WM_KEYDOWN, virtualKey, 1 | scan);
  PostMessageW(mainWindow(0), WM_KEYUP, virtualKey, 1 | scan | 0xC0000000);
}

// ---- the page ----

bool PageProbe::attach(const std::string& url, DWORD timeoutMs) {
  // The browser writes its port on the first line of this file and the socket path on the second;
  // attach retries until the file exists and the page target shows up.
  const std::wstring portFile = environment(L"LOCALAPPDATA") + L"\\Larkspan\\Browser\\DevToolsActivePort";
  const DWORD begin = GetTickCount();
  while (GetTickCount() - begin < timeoutMs) {
    if (!connection_.isOpen()) {
      std::string text = readFile(portFile);
      size_t line = text.find('\n');
      if (line != std::string::npos) {
        port_ = atoi(text.substr(0, line).c_str());
        std::string path = text.substr(line + 1);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        // Browser events are ignored; only replies to calls are used.
        connection_.open(port_, path, [](cdp::Json&) {});
      }
    }
    cdp::Json targets;
    // Attaches to the first page target whose URL matches exactly. "flatten" lets later calls on
    // the same connection use the returned session id.
    if (connection_.isOpen() && connection_.call("Target.getTargets", "{}", {}, targets)) {
      for (const cdp::Json& info : targets["targetInfos"].items) {
        if (info["type"].text != "page" || info["url"].text != url) continue;
        cdp::Json attached;
        if (connection_.call("Target.attachToTarget",
                             "{\"targetId\":" + cdp::quoteJson(info["targetId"].text) + ",\"flatten\":true}", {},
                             attached)) {
          session_ = attached["sessionId"].text;
          return true;
        }
      }
    }
    Sleep(200);
  }
  return false;
}

cdp::Json PageProbe::evaluate(const std::string& expression) {
  cdp::Json result;
  // returnByValue brings the value back as JSON, and awaitPromise waits for a promise; a failed
  // call returns a default Json.
  if (!connection_.call(
          "Runtime.evaluate",
          "{\"expression\":" + cdp::quoteJson(expression) + ",\"returnByValue\":true,\"awaitPromise\":true}", session_,
          result))
    return {};
  return result["result"]["value"];
}

bool PageProbe::waitFor(const std::string& expression, DWORD timeoutMs) {
  const DWORD begin = GetTickCount();
  while (GetTickCount() - begin < timeoutMs) {
    // The expression is wrapped in !!() so its value is a boolean; a failed evaluation reads as
    // false and polling goes on.
    if (evaluate("!!(" + expression + ")").boolean) return true;
    Sleep(100);
  }
  return false;
}

// The center in viewport CSS pixels, rounded; (-1, -1) when the element is missing or the
// evaluation fails.
Point PageProbe::center(const std::string& selector) {
  cdp::Json value = evaluate("(() => { const e = document.querySelector(" + cdp::quoteJson(selector) +
                             "); if (!e) return [-1, -1]; const r = e.getBoundingClientRect();"
                             " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()");
  if (value.items.size() != 2) return {-1, -1};
  return {static_cast<int>(value.items[0].number), static_cast<int>(value.items[1].number)};
}

bool PageProbe::screenshot(std::vector<uint8_t>& rgba, int& width, int& height) {
  cdp::Json result;
  if (!connection_.call("Page.captureScreenshot", "{\"format\":\"png\"}", session_, result)) return false;
  std::vector<uint8_t> png = cdp::decodeBase64(result["data"].text);
  int channels = 0;
  // Asking for 4 channels makes the buffer width*height*4 bytes whatever the PNG holds.
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return false;
  rgba.assign(pixels, pixels + size_t(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

// Copies the window's area from the screen, so it shows what is on screen there. The negative
// height makes the bitmap top-down, rows are turned from BGRA to RGBA, and alpha is set to 255.
bool captureClientArea(HWND window, std::vector<uint8_t>& rgba, int& width, int& height) {
  RECT client;
  if (!GetClientRect(window, &client)) return false;
  width = client.right;
  height = client.bottom;
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  bool ok = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != FALSE;
  // Flushes GDI so the BitBlt has finished before the bitmap's bits are read.
  GdiFlush();
  if (ok) {
    rgba.resize(size_t(width) * height * 4);
    const auto* source = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      rgba[i * 4 + 0] = source[i * 4 + 2];
      rgba[i * 4 + 1] = source[i * 4 + 1];
      rgba[i * 4 + 2] = source[i * 4 + 0];
      rgba[i * 4 + 3] = 255;
    }
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// The port counts as open if a connection succeeds; the socket is closed at once.
bool portOpen(int port) {
  SOCKET s = connectLoopback(port);
  if (s == INVALID_SOCKET) return false;
  closesocket(s);
  return true;
}

// With a secret, "token:<secret>" becomes the first parameter: "[1]" turns into ["token:s",1] and
// "[]" into ["token:s"], so paramsJson must be the text of a JSON array.
std::string rpc(int port, const std::string& secret, const std::string& method, const std::string& paramsJson) {
  SOCKET s = connectLoopback(port);
  if (s == INVALID_SOCKET) return {};
  std::string params = paramsJson;
  if (!secret.empty()) {
    // Built by appending: gcc 12 warns falsely (-Wrestrict) on a chain of +.
    std::string token("token:");
    token.append(secret);
    std::string withToken(1, '[');
    withToken.append(cdp::quoteJson(token));
    if (paramsJson != "[]") withToken.push_back(',');
    withToken.append(paramsJson, 1, std::string::npos);
    params.swap(withToken);
  }
  std::string body =
      "{\"jsonrpc\":\"2.0\",\"id\":\"t\",\"method\":" + cdp::quoteJson(method) + ",\"params\":" + params + "}";
  // With "Connection: close" the reply ends when the server closes the socket, so reading until
  // recv stops gets all of it; only the body after the blank line is returned, and the status is
  // not checked.
  std::string request = "POST /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body;
  std::string reply;
  if (sendAll(s, request)) {
    char buffer[4096];
    int got;
    while ((got = recv(s, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(got));
  }
  closesocket(s);
  size_t start = reply.find("\r\n\r\n");
  return start == std::string::npos ? std::string() : reply.substr(start + 4);
}

std::string aria2Call(const std::string& method, const std::string& paramsJson) {
  // The fixed RPC port, with the secret that RunFolder appended to the configuration.
  return rpc(6800, kTestSecret, method, paramsJson);
}

// ---- file server ----

FileServer::FileServer(std::string name, std::string body) : name_(std::move(name)), body_(std::move(body)) {
  // Listens on a free loopback port and runs serve on its own thread with this object.
  SOCKET s = listenLoopback(port_);
  if (s == INVALID_SOCKET) return;
  listener_ = s;
  thread_ = CreateThread(
      nullptr, 0,
      [](void* self) -> DWORD {
        static_cast<FileServer*>(self)->serve();
        return 0;
      },
      this, 0, nullptr);
}

// ~uintptr_t(0) marks a missing listener. Closing the listener makes accept fail, which ends
// serve, and the thread is then given up to 5 s to finish.
FileServer::~FileServer() {
  if (listener_ != ~uintptr_t(0)) closesocket(static_cast<SOCKET>(listener_));
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
  }
}

std::string FileServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name_; }

// Serves one client at a time. It reads only up to the end of the headers, ignores the path and
// answers every request with 200 and the body; HEAD gets the headers alone.
void FileServer::serve() {
  for (;;) {
    SOCKET client = accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::string request;
    char buffer[4096];
    int got;
    while (request.find("\r\n\r\n") == std::string::npos && (got = recv(client, buffer, sizeof buffer, 0)) > 0)
      request.append(buffer, static_cast<size_t>(got));
    const bool head = request.rfind("HEAD ", 0) == 0;
    std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body_.size()) +
        "\r\nConnection: close\r\n\r\n";
    if (!head) reply += body_;
    sendAll(client, reply);
    // Shutting down the sending side before closing lets the client see the end of the stream
    // right after the body.
    shutdown(client, SD_SEND);
    closesocket(client);
  }
}

}  // namespace lktest
