// The program itself, over the engine stand-in: once started, its main
// window's client area shows the view's surface (the stand-in's page: a
// purple band along the top over a cream background), read back from the
// screen by this separate process.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::wstring testFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// Larkspan.exe and the stand-in copied into a folder of their own and started.
class ProgramRun {
 public:
  ProgramRun() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"lk-host-paint-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (const wchar_t* name : {L"\\Larkspan.exe", L"\\node.dll"})
      CopyFileW((testFolder() + name).c_str(), (folder_ + name).c_str(), FALSE);
    std::wstring command = L"\"" + folder_ + L"\\Larkspan.exe\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &startup,
                              &process_);
  }
  ~ProgramRun() {
    if (started_) {
      TerminateProcess(process_.hProcess, 9);
      WaitForSingleObject(process_.hProcess, 5000);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    for (const wchar_t* name : {L"\\Larkspan.exe", L"\\node.dll"}) DeleteFileW((folder_ + name).c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }

 private:
  std::wstring folder_;
  PROCESS_INFORMATION process_ = {};
  bool started_ = false;
};

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK matchMainWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process && IsWindowVisible(window) && GetMenu(window) != nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

COLORREF screenPixel(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

TEST(ProgramPaint, MainWindowShowsTheViewsSurface) {
  ProgramRun program;
  ASSERT_TRUE(program.started());
  const COLORREF band = RGB(0x5B, 0x3F, 0x9E);
  const COLORREF background = RGB(0xF4, 0xF1, 0xE8);

  HWND main = nullptr;
  bool shown = false;
  RECT client = {};
  for (int waited = 0; waited < 30000 && !shown; waited += 100, Sleep(100)) {
    if (main == nullptr) {
      Search search = {program.id(), nullptr};
      EnumWindows(matchMainWindow, reinterpret_cast<LPARAM>(&search));
      main = search.found;
      continue;
    }
    GetClientRect(main, &client);
    shown = screenPixel(main, client.right / 2, 2) == band &&
            screenPixel(main, client.right / 2, client.bottom - 3) == background;
  }
  ASSERT_NE(main, nullptr) << "no main window";
  EXPECT_TRUE(shown) << "band " << std::hex << screenPixel(main, client.right / 2, 2) << ", background "
                     << screenPixel(main, client.right / 2, client.bottom - 3);
  // The band spans the client width: the copy starts at the left edge.
  EXPECT_EQ(screenPixel(main, 0, 0), band);
  EXPECT_EQ(screenPixel(main, client.right - 1, 5), band);
  EXPECT_EQ(screenPixel(main, client.right - 1, 6), background);
}

}  // namespace
