#include "desktop/single_instance.h"

#include <sddl.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "desktop/launch_request.h"

namespace desktop {
namespace {

HANDLE instanceMutex = nullptr;
std::vector<std::wstring> keptArguments;

// Each installed copy of the program (each folder) runs once per user: a
// copy keeps its own aria2.conf and engine beside it.
std::wstring folderTag() {
  wchar_t self[MAX_PATH * 4] = {};
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring path(self, length);
  path = path.substr(0, path.find_last_of(L'\\') == std::wstring::npos ? 0 : path.find_last_of(L'\\'));
  CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
  uint64_t hash = 1469598103934665603ULL;  // FNV-1a over the UTF-16 units
  for (wchar_t c : path) {
    hash ^= static_cast<uint16_t>(c);
    hash *= 1099511628211ULL;
  }
  wchar_t text[17];
  swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::wstring mainWindowProperty() { return L"Larkspan.MainWindow." + folderTag(); }

std::wstring userSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"unknown";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  std::wstring result = L"unknown";
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      result = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return result;
}

BOOL CALLBACK findMarked(HWND window, LPARAM parameter) {
  static const std::wstring property = mainWindowProperty();
  if (GetPropW(window, property.c_str()) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != GetCurrentProcessId()) {
      *reinterpret_cast<HWND*>(parameter) = window;
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

std::wstring instanceMutexName() { return L"Local\\Larkspan.Instance." + userSid() + L"." + folderTag(); }

bool claimFirstInstance() {
  if (instanceMutex != nullptr) return true;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, instanceMutexName().c_str());
  if (mutex == nullptr) return true;  // no mutex to be had: run on our own
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  instanceMutex = mutex;  // held until the process ends
  return true;
}

void markMainWindow(HWND window) { SetPropW(window, mainWindowProperty().c_str(), reinterpret_cast<HANDLE>(1)); }

HWND findFirstInstanceWindow() {
  HWND found = nullptr;
  EnumWindows(findMarked, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool handOver(const std::wstring& argument, DWORD timeoutMs) {
  // The first instance may still be starting: its window comes a moment later.
  const DWORD begin = GetTickCount();
  HWND target = nullptr;
  while ((target = findFirstInstanceWindow()) == nullptr && GetTickCount() - begin < timeoutMs) Sleep(100);
  if (target == nullptr) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(target, &owner);
  // The process the user just started may give the first one the foreground.
  AllowSetForegroundWindow(owner);
  COPYDATASTRUCT data = {};
  data.dwData = kArgumentCopyData;
  data.cbData = static_cast<DWORD>(argument.size() * sizeof(wchar_t));
  data.lpData = argument.empty() ? nullptr : const_cast<wchar_t*>(argument.data());
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                             &answer) != 0 &&
         answer == TRUE;
}

bool argumentFromCopyData(const COPYDATASTRUCT* data, std::wstring& argument) {
  argument.clear();
  if (data == nullptr || data->dwData != kArgumentCopyData) return false;
  if (data->cbData % sizeof(wchar_t) != 0 || data->cbData > kMaxArgumentBytes) return false;
  if (data->cbData > 0 && data->lpData == nullptr) return false;
  argument.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
  return argument.find(L'\0') == std::wstring::npos;
}

const std::vector<std::wstring>& startArguments() { return keptArguments; }

bool handOverToFirstInstance() {
  const std::vector<std::wstring> arguments = commandLineArguments();
  keptArguments = arguments;
  if (claimFirstInstance()) return false;
  const std::wstring argument = arguments.empty() ? std::wstring() : arguments[0];
  // A relative torrent path means the folder this start was made in; the
  // first instance has another one, so the path goes over whole.
  std::wstring handed = argument;
  if (!argument.empty() && !isLink(argument)) {
    const bool absolute = argument.size() >= 3 && argument[1] == L':';
    const bool network = argument.size() >= 2 && argument[0] == L'\\' && argument[1] == L'\\';
    if (!absolute && !network) handed = startFolder() + L"\\" + argument;
  }
  if (handOver(handed, 15000)) return true;
  // The first one does not answer (it may be ending): this one runs instead.
  return false;
}

}  // namespace desktop
