#include "app/launcher.h"

#include <windows.h>
#include <tlhelp32.h>

#include "base/ansi_text.h"
#include "base/owned_handle.h"
#include "forms/runtime.h"

namespace {

const char kEngineFileName[] = "aria2c.exe";
const char kEngineOptions[] = " --conf-path=aria2.conf -D";
const DWORD kInputIdleWaitMs = 1000;

}  // namespace

bool isProcessRunning(const AnsiText& name, bool exact) {
  KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0));
  if (!snapshot.valid()) return false;

  const AnsiText wanted = exact ? name : lowerAsciiLetters(name);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // Names compare as code-page-936 bytes, the program's text everywhere.
    AnsiText fileName = toAnsi(entry.szExeFile);
    if (!exact) fileName = lowerAsciiLetters(fileName);
    if (fileName == wanted) return true;
  }
  return false;
}

void ensureDownloadEngine() { ensureDownloadEngineIn(forms::runDirectory()); }

void ensureDownloadEngineIn(const AnsiText& runDirectory) {
  if (isProcessRunning(kEngineFileName, false)) return;
  KernelHandle process(launchDownloadEngine(runDirectory));
}

void* launchDownloadEngine(const AnsiText& runDirectory) {
  // A folder of that name passes too; creating the process then fails.
  const AnsiText enginePath = runDirectory + "\\" + kEngineFileName;
  if (!forms::fileExists(enginePath)) return nullptr;

  // Quoted, so a run directory with blanks names the engine and nothing else.
  // CreateProcessW may write into the command line, so it gets its own buffer.
  ByteArray commandLine = toWide("\"" + enginePath + "\"" + kEngineOptions);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    return nullptr;
  }
  KernelHandle thread(started.hThread);
  // Bounded: a console engine is never "idle for input" and returns at once.
  if (started.hProcess) WaitForInputIdle(started.hProcess, kInputIdleWaitMs);
  return started.hProcess;
}
