// The whole program with the engine stand-in, each run in a folder of its
// own: the start-up sequence as the engine sees it (the stand-in's call log),
// the page read through the hooks, the caption following the title, the
// orderly end, and a missing engine library or function.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring testFolder() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

std::wstring wide(const std::string& utf8) {
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring result(size > 0 ? size - 1 : 0, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, result.data(), size);
  return result;
}

std::string narrow(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  return result;
}

// The program copied into a fresh folder with the engine taken from
// `engineFolder` (none when empty), started with the stand-in's log switched on.
class ProgramRun {
 public:
  explicit ProgramRun(const std::wstring& engineFolder) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"lk-program-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(GetTickCount());
    CreateDirectoryW(folder_.c_str(), nullptr);
    CopyFileW((testFolder() + L"\\Larkspan.exe").c_str(), (folder_ + L"\\Larkspan.exe").c_str(), FALSE);
    if (!engineFolder.empty())
      CopyFileW((engineFolder + L"\\node.dll").c_str(), (folder_ + L"\\node.dll").c_str(), FALSE);
    log_ = folder_ + L"\\engine.log";
    SetEnvironmentVariableW(L"LK_STANDIN_LOG", log_.c_str());
    std::wstring command = L"\"" + folder_ + L"\\Larkspan.exe\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &startup,
                              &process_);
    SetEnvironmentVariableW(L"LK_STANDIN_LOG", nullptr);
  }
  ~ProgramRun() {
    if (started_) {
      if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 9);
      WaitForSingleObject(process_.hProcess, 5000);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    for (const wchar_t* name : {L"\\Larkspan.exe", L"\\node.dll", L"\\engine.log"})
      DeleteFileW((folder_ + name).c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return started_; }

  // A top-level window of the program's process with this class, waited for.
  HWND waitForWindow(const wchar_t* className, int milliseconds = 20000) const {
    for (int waited = 0; waited < milliseconds; waited += 50) {
      Search search = {process_.dwProcessId, className, nullptr};
      EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) return search.found;
      if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  // The exit code once the program has ended; STILL_ACTIVE if it did not.
  DWORD waitForExit(int milliseconds = 20000) const {
    WaitForSingleObject(process_.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  // The stand-in's log: one call or note per line, user-key reads left out
  // (the host window procedure reads one on every message).
  std::vector<std::string> log() const {
    std::ifstream file(narrow(log_).c_str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
      if (line.rfind("wkeGetUserKeyValue", 0) != 0) lines.push_back(line);
    return lines;
  }

 private:
  struct Search {
    DWORD process;
    const wchar_t* className;
    HWND found;
  };
  static BOOL CALLBACK matchWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner == search->process && std::wstring(name) == search->className && IsWindowVisible(window)) {
      search->found = window;
      return FALSE;
    }
    return TRUE;
  }

  std::wstring folder_, log_;
  PROCESS_INFORMATION process_ = {};
  bool started_ = false;
};

bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

bool contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// Where the first line matching `match` stands at or after `from`; -1 if none.
int find(const std::vector<std::string>& lines, int from, const std::function<bool(const std::string&)>& match) {
  for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
    if (match(lines[i])) return i;
  return -1;
}

std::function<bool(const std::string&)> call(const std::string& name, const std::string& text = {}) {
  return [=](const std::string& line) {
    return (startsWith(line, name + " ") || line == name) && (text.empty() || contains(line, "| " + text));
  };
}

std::function<bool(const std::string&)> noteLine(const std::string& start) {
  return [=](const std::string& line) { return startsWith(line, "# " + start); };
}

std::string dump(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& line : lines) out << "  " << line << "\n";
  return out.str();
}

TEST(ProgramWithEngine, StartUpReachesTheEngineInOrderAndClosingEndsTheViewFirst) {
  ProgramRun run(testFolder());
  ASSERT_TRUE(run.started());
  HWND window = run.waitForWindow(L"LarkspanForm");
  ASSERT_NE(window, nullptr);

  // The caption follows the page title the engine reported.
  wchar_t caption[256] = {};
  for (int waited = 0; waited < 10000 && caption[0] == 0; waited += 50) {
    Sleep(50);
    GetWindowTextW(window, caption, 256);
  }
  std::vector<std::string> lines = run.log();
  const int titleAt = find(lines, 0, noteLine("title "));
  ASSERT_GE(titleAt, 0) << dump(lines);
  EXPECT_EQ(std::wstring(caption), wide(lines[titleAt].substr(8)));
  EXPECT_NE(std::wstring(caption), L"file:\\\\index.html") << "the page itself was read, its title taken";

  // The start-up sequence, in order, as the engine saw it.
  const std::vector<std::function<bool(const std::string&)>> sequence = {
      call("wkeIsInitialize"),
      call("wkeInitialize"),  // startEngine
      call("wkeCreateWebView"),
      call("wkeSetUserKeyValue", "qvhWnd"),  // createOnWindow
      call("wkeSetHandle"),
      call("wkeOnPaintUpdated"),
      call("wkeSetTransparent"),
      call("wkeSetUserKeyValue", "qvOldPorc"),
      call("wkeResize"),
      call("wkeSetNavigationToNewWindowEnable"),
      call("wkeSetTouchEnabled"),  // view settings
      call("wkeSetDeviceParameter", "navigator.platform=Linux"),
      call("wkeOnTitleChanged"),                    // title handler
      call("wkeSetFileSystem"),                     // hooks
      call("wkeLoadFileW", "file:\\\\index.html"),  // the page
      noteLine("open "),
      noteLine("read "),
      noteLine("title "),
      call("wkeGetStringW"),
  };
  int at = 0;
  for (size_t step = 0; step < sequence.size(); ++step) {
    int found = find(lines, at, sequence[step]);
    ASSERT_GE(found, 0) << "step " << step << " missing or out of order:\n" << dump(lines);
    at = found + 1;
  }
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), call("wkeInitialize")), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), call("wkeSetFileSystem")), 1);

  // The page came through the hooks: a store handle, every byte read.
  const std::string open = lines[find(lines, 0, noteLine("open "))];
  EXPECT_NE(open, "# open 0");
  const std::string read = lines[find(lines, 0, noteLine("read "))];
  std::istringstream numbers(read.substr(7));
  long long got = -1, size = -2;
  std::string of;
  numbers >> got >> of >> size;
  EXPECT_GT(size, 0) << read;
  EXPECT_EQ(got, size) << read;

  // Closing: the view is destroyed and the engine finalised while the
  // window still exists.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(run.waitForExit(), 0u);
  lines = run.log();
  const int destroyed = find(lines, 0, call("wkeDestroyWebView"));
  const int finalised = find(lines, 0, call("wkeFinalize"));
  ASSERT_GE(destroyed, 0) << dump(lines);
  ASSERT_GT(finalised, destroyed) << dump(lines);
  EXPECT_GE(find(lines, 0, noteLine("host window alive at destroy 1")), 0) << dump(lines);
  EXPECT_GE(find(lines, 0, noteLine("host window alive at finalize 1")), 0) << dump(lines);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), call("wkeDestroyWebView")), 1);
}

struct MissingEngine {
  const char* what;
  std::wstring engineFolder;
  std::wstring named;
};

TEST(ProgramWithEngine, AMissingEngineLibraryOrFunctionEndsWithMinusOneAndSaysWhat) {
  const MissingEngine cases[] = {
      {"function", testFolder() + L"\\standin-missing-function", L"wkeOnTitleChanged"},
      {"library", L"", L"node.dll"},
  };
  for (const MissingEngine& c : cases) {
    ProgramRun run(c.engineFolder);
    ASSERT_TRUE(run.started()) << c.what;
    HWND box = run.waitForWindow(L"#32770");
    ASSERT_NE(box, nullptr) << c.what;
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    EXPECT_NE(std::wstring(text).find(c.named), std::wstring::npos) << c.what << ": " << narrow(text);
    EXPECT_NE(std::wstring(text).find(L"缺少"), std::wstring::npos) << c.what << ": " << narrow(text);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(run.waitForExit(), static_cast<DWORD>(-1)) << c.what;
  }
}

}  // namespace
