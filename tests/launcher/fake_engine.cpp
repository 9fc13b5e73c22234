// Stands in for the download engine in the launcher tests; the tests copy it
// under the engine's file name. It writes what it was started with into
// "<its own path>.record" (UTF-8 lines), then waits until the test ends it,
// a file "<its own path>.stop" appears, or two minutes have passed.
#include <windows.h>

#include <string>

namespace {

std::string utf8(const std::wstring& wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<size_t>(size) - 1);
  return text;
}

std::wstring ownPath() {
  wchar_t path[4096] = {};
  GetModuleFileNameW(nullptr, path, 4096);
  return path;
}

std::wstring currentDirectory() {
  wchar_t folder[4096] = {};
  GetCurrentDirectoryW(4096, folder);
  return folder;
}

// Written beside and then moved into place, so a test never reads half a record.
bool writeRecord(const std::wstring& path, const std::string& text) {
  std::wstring partial = path + L".part";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != text.size()) return false;
  return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

int main() {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);

  const std::wstring self = ownPath();
  std::string record;
  record += "pid=" + std::to_string(GetCurrentProcessId()) + "\n";
  record += "commandline=" + utf8(GetCommandLineW()) + "\n";
  record += "directory=" + utf8(currentDirectory()) + "\n";
  record += "flags=" + std::to_string(startup.dwFlags) + "\n";
  record += "showwindow=" + std::to_string(startup.wShowWindow) + "\n";
  if (!writeRecord(self + L".record", record)) return 2;

  const std::wstring stopFile = self + L".stop";
  for (int waited = 0; waited < 120000; waited += 50) {
    if (GetFileAttributesW(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
  return 0;
}
