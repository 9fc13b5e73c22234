// One running Larkspan per user (and per folder it is installed in). The
// first start owns a per-user named mutex; a later start finds the first one's main window (marked with a
// window property), hands it its argument with WM_COPYDATA and ends. The
// first one comes to the front and opens the new-download dialog with it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace desktop {

// What WM_COPYDATA carries: dwData is this value, the data the argument in
// UTF-16 without a terminator (nothing for a start without argument).
inline constexpr ULONG_PTR kArgumentCopyData = 0x4C4B5350;  // "LKSP"
inline constexpr size_t kMaxArgumentBytes = 128 * 1024;

// "Local\Larkspan.Instance.<user SID>.<tag of the program's folder>".
std::wstring instanceMutexName();
// True when this process is the first for its user; it keeps the mutex.
bool claimFirstInstance();
// Marks `window` as the main window later starts look for.
void markMainWindow(HWND window);
// The main window of the first instance, or null.
HWND findFirstInstanceWindow();
// Sends `argument` to the first instance, waiting up to `timeoutMs` for its
// window; true when it took it.
bool handOver(const std::wstring& argument, DWORD timeoutMs);
// The argument a WM_COPYDATA carries; false for anything not sent by
// handOver (wrong tag, odd or excessive size).
bool argumentFromCopyData(const COPYDATASTRUCT* data, std::wstring& argument);

// The start-up decision, made by the program's entry point before anything
// else: true when another instance took this start's argument and this
// process should end now. Otherwise this start's arguments are kept for
// startArguments().
bool handOverToFirstInstance();
// The arguments of this start as handOverToFirstInstance found them; none
// when it did not run (tests that run the program's main routine in-process).
const std::vector<std::wstring>& startArguments();

}  // namespace desktop
