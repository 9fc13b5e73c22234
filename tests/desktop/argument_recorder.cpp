// Appends its command-line arguments, one line each in UTF-8, to
// "<its own name>.log" beside itself, then a line "--".
#include <windows.h>

#include <string>

// Records how it was started. wmain converts each argument after the program's own name to UTF-8
// with utf8 and ends the batch with a "--" line. It appends everything in a single write, so a
// reader who sees "--" has a whole run. The exit code is 0 only when every byte was written.
static std::string utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The first call's size counts the ending zero, so the string holds one unit less; a failed call
  // gives 0 and an empty string.
  std::string result(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

int wmain(int argc, wchar_t** argv) {
  wchar_t self[4 * MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, 4 * MAX_PATH);
  std::wstring log = std::wstring(self, length) + L".log";
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::string text;
  for (int i = 1; i < argc; ++i) text += utf8(argv[i]) + "\n";
  text += "--\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return written == text.size() ? 0 : 1;
}
