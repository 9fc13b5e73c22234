/*
 * Appends one line per call to the file named by LARKSPAN_ENGINE_TRACE, stamped with the tick
 * count and the calling thread's id, and does nothing when that variable is unset.
 */
#include "cdp_engine/trace.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

namespace cdp {

void trace(const std::string& line) {
  static std::mutex lock;
  // The name is read once, on the first call; a value of MAX_PATH characters or more makes size at
  // least MAX_PATH, so tracing stays off.
  static const std::wstring file = [] {
    wchar_t name[MAX_PATH] = {};
    DWORD size = GetEnvironmentVariableW(L"LARKSPAN_ENGINE_TRACE", name, MAX_PATH);
    return size > 0 && size < MAX_PATH ? std::wstring(name, size) : std::wstring();
  }();
  if (file.empty()) return;
  std::lock_guard<std::mutex> guard(lock);
  // The file is opened and closed for each line, under the lock, so lines from different threads
  // never interleave.
  if (FILE* out = _wfopen(file.c_str(), L"a")) {
    fprintf(out, "%lu [%lu] %s\n", GetTickCount(), GetCurrentThreadId(), line.c_str());
    fclose(out);
  }
}

}  // namespace cdp
