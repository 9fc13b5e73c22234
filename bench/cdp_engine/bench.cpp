// Figures of the DevTools engine (cdp/node.dll) in a window of Larkspan's
// size, 833 x 546, driven the way the program drives it:
//   - click -> changed frame: from wkeFireMouseEvent to the paint report of
//     the area the click changed (p50, p90 of 40 clicks);
//   - frames per second while a page changes every 100 ms (a download list
//     refreshing), and with an idle page;
//   - CPU of browser + this program, idle and while refreshing, in % of one
//     core (the browser's processes read from /proc through Wine's Z:).
// Run with bench/cdp_engine/run.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using View = intptr_t;
// The engine exports the benchmark calls. DECLARE turns each entry into a null function pointer
// and BIND in main fills it from the loaded library by the same name, so a further export needs
// only one line here.
#define ENGINE_FUNCTIONS(X)                           \
  X(void, wkeInitialize, ())                          \
  X(void, wkeFinalize, ())                            \
  X(View, wkeCreateWebView, ())                       \
  X(void, wkeDestroyWebView, (View))                  \
  X(void, wkeSetHandle, (View, HWND))                 \
  X(void, wkeResize, (View, int, int))                \
  X(HDC, wkeGetViewDC, (View))                        \
  X(void, wkeOnPaintUpdated, (View, void*, intptr_t)) \
  X(void, wkeLoadHTMLW, (View, const wchar_t*))       \
  X(bool, wkeFireMouseEvent, (View, unsigned, int, int, unsigned))
#define DECLARE(result, name, parameters) result(*name) parameters = nullptr;
ENGINE_FUNCTIONS(DECLARE)

constexpr int kWidth = 833, kHeight = 546;
View view = 0;
HWND window = nullptr;
LARGE_INTEGER frequency;
// One entry in each per paint report, in step, so index i of paintTimes is the time of
// paintAreas[i]; measurePage clears and reads only paintTimes.
std::vector<double> paintTimes;  // every paint report, ms
std::vector<RECT> paintAreas;

double now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart * 1000.0 / frequency.QuadPart;
}

// Registered with wkeOnPaintUpdated: records when and where the view repainted (x, y, w, h made a
// RECT) and invalidates that area so WM_PAINT copies it to the window.
intptr_t onPaintUpdated(intptr_t, intptr_t, intptr_t, intptr_t x, intptr_t y, intptr_t w, intptr_t h) {
  paintTimes.push_back(now());
  paintAreas.push_back({int(x), int(y), int(x + w), int(y + h)});
  RECT area = {int(x), int(y), int(x + w), int(y + h)};
  InvalidateRect(window, &area, FALSE);
  return 0;
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The view draws into its own DC; only the rectangle to be painted is copied, at the same
  // coordinates in both.
  if (message == WM_PAINT && view != 0) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
           paint.rcPaint.bottom - paint.rcPaint.top, wkeGetViewDC(view), paint.rcPaint.left, paint.rcPaint.top,
           SRCCOPY);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Runs the message loop for `ms`, or until `done` says so.
template <typename Done>
bool pump(double ms, Done done) {
  const double end = now() + ms;
  while (now() < end) {
    if (done()) return true;
    // With no handles this waits until input arrives or 5 ms pass, so done() is checked about
    // every 5 ms without a busy loop.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // Asked once more after the deadline, so a report dispatched in the last turn still counts.
  return done();
}
void pump(double ms) {
  pump(ms, [] { return false; });
}

// Asks Wine's kernel32 export for the host form of a Windows path; where the export is absent the
// result is "". The returned buffer is freed from the process heap.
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

std::string readFile(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string data;
  char buffer[8192];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
  CloseHandle(file);
  return data;
}

// CPU seconds of the browser's processes (utime + stime, 100 ticks a second)
// plus this process's.
double cpuSeconds() {
  wchar_t local[MAX_PATH] = {};
  GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  // The browser's processes are found by this profile option on their command line, written with
  // the host path, since /proc shows host command lines.
  const std::string profile = "--user-data-dir=" + unixName(std::wstring(local) + L"\\Larkspan\\Browser");
  double total = 0;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Only the numeric entries of /proc are processes.
      if (entry.cFileName[0] < L'0' || entry.cFileName[0] > L'9') continue;
      const std::wstring folder = std::wstring(L"Z:\\proc\\") + entry.cFileName;
      std::string command = readFile(folder + L"\\cmdline");
      // Arguments in cmdline are separated by zero bytes; as spaces they let find() search the
      // whole line.
      std::replace(command.begin(), command.end(), '\0', ' ');
      if (command.find(profile) == std::string::npos) continue;
      std::string stat = readFile(folder + L"\\stat");
      // The command name in stat is in parentheses and may itself hold spaces or ")", so the
      // fields are read from after the last ")"; close + 2 skips ") ".
      size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      unsigned long long utime = 0, stime = 0;
      // Fields after the command name: state is field 3, utime 14, stime 15.
      if (sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) ==
          2)
        total += (utime + stime) / 100.0;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  // A FILETIME counts 100 ns units, so the 64-bit value over 1e7 is seconds: 15,000,000 units is
  // 1.5 s.
  auto seconds = [](FILETIME t) { return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
  return total + seconds(kernel) + seconds(user);
}

// Sorts a copy and picks the rounded rank: for 40 values p = 0.5 gives index round(19.5) = 20 and
// p = 0.9 gives round(35.1) = 35; -1 stands for no values.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t index = std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5));
  return values[index];
}

const wchar_t kClickPage[] =
    L"<!doctype html><html><body style='margin:0'>"
    L"<div id=b style='width:833px;height:546px;background:#fff'></div>"
    L"<script>var on=false;document.addEventListener('mousedown',function(){on=!on;"
    L"document.getElementById('b').style.background=on?'#2d7be5':'#fff';});</script></body></html>";

// Twelve rows of five cells, rewritten every 100 ms with changing percentages, speeds and times,
// like a list of downloads refreshing.
const wchar_t kRefreshingPage[] =
    L"<!doctype html><html><body style='margin:0;font:14px sans-serif'><table id=t></table>"
    L"<script>var t=document.getElementById('t');for(var i=0;i<12;i++){var r=t.insertRow();"
    L"for(var j=0;j<5;j++)r.insertCell().textContent='-';}"
    L"var n=0;setInterval(function(){n++;for(var i=0;i<12;i++){var c=t.rows[i].cells;"
    L"c[0].textContent='file-'+i+'.bin';c[1].textContent=((n*7+i*13)%100)+'%';"
    L"c[2].textContent=(n*31%997)+' KiB/s';c[3].textContent=(n%60)+' s';}},100);</script></body></html>";

const wchar_t kIdlePage[] = L"<!doctype html><html><body><h1>Larkspan</h1><p>idle</p></body></html>";

// Frames reported and CPU used over `seconds` of the page `html`.
void measurePage(const wchar_t* html, const char* name, double seconds) {
  wkeLoadHTMLW(view, html);
  // Paint reports of the load itself are left out: counting starts after three seconds.
  pump(3000);  // loaded and settled
  paintTimes.clear();
  const double cpuBefore = cpuSeconds(), begin = now();
  pump(seconds * 1000);
  // Frames per second are paint reports over elapsed seconds; the CPU share is the growth of
  // cpuSeconds over the same time, so 5 s of CPU in 10 s is 50 %.
  const double elapsed = (now() - begin) / 1000, cpu = cpuSeconds() - cpuBefore;
  printf("%-28s %6.1f frames/s   CPU browser+program %5.1f %% of a core\n", name, paintTimes.size() / elapsed,
         100 * cpu / elapsed);
}

}  // namespace

int main() {
  QueryPerformanceFrequency(&frequency);
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // The engine library is looked for in the cdp folder beside this executable.
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  HMODULE engine = LoadLibraryW((folder + L"\\cdp\\node.dll").c_str());
  if (engine == nullptr) {
    printf("cdp\\node.dll not found beside the benchmark\n");
    return 1;
  }
#define BIND(result, name, parameters) name = reinterpret_cast<result(*) parameters>(GetProcAddress(engine, #name));
  ENGINE_FUNCTIONS(BIND)

  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"CdpBench";
  RegisterClassW(&windowClass);
  RECT frame = {0, 0, kWidth, kHeight};
  // The frame and caption are added to the rectangle, so the window's client area is exactly 833 x
  // 546, the size given to the view.
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  window = CreateWindowW(L"CdpBench", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, frame.right - frame.left,
                         frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);

  const double startBegin = now();
  wkeInitialize();
  printf("browser start (wkeInitialize)   %8.0f ms\n", now() - startBegin);
  view = wkeCreateWebView();
  if (view == 0) {
    printf("no view\n");
    return 1;
  }
  wkeSetHandle(view, window);
  // The window handle rides along as the callback's parameter; onPaintUpdated uses the global
  // window instead.
  wkeOnPaintUpdated(view, reinterpret_cast<void*>(&onPaintUpdated), reinterpret_cast<intptr_t>(window));
  wkeResize(view, kWidth, kHeight);

  // Click -> changed frame.
  wkeLoadHTMLW(view, kClickPage);
  pump(3000);
  std::vector<double> latencies;
  for (int click = 0; click < 40; ++click) {
    paintTimes.clear();
    paintAreas.clear();
    const double sent = now();
    // A full click inside the div that fills the view; each mousedown toggles its background
    // between white and blue.
    wkeFireMouseEvent(view, WM_LBUTTONDOWN, 400, 270, MK_LBUTTON);
    wkeFireMouseEvent(view, WM_LBUTTONUP, 400, 270, 0);
    // The click changes the whole view: a report of a large area.
    bool seen = pump(3000, [] {
      // Large means more than half the view: over 833 * 546 / 2 = 227,409 pixels.
      for (const RECT& area : paintAreas)
        if ((area.right - area.left) * (area.bottom - area.top) > kWidth * kHeight / 2) return true;
      return false;
    });
    if (seen) {
      // The first large report after the click gives the latency; smaller reports before it are
      // skipped.
      for (size_t i = 0; i < paintAreas.size(); ++i)
        if ((paintAreas[i].right - paintAreas[i].left) * (paintAreas[i].bottom - paintAreas[i].top) >
            kWidth * kHeight / 2) {
          latencies.push_back(paintTimes[i] - sent);
          break;
        }
    }
    // A pause between clicks, so the reports of one click do not fall into the next one's count.
    pump(150);
  }
  printf("click -> changed frame          p50 %5.0f ms   p90 %5.0f ms   (%zu of 40 clicks seen)\n",
         percentile(latencies, 0.5), percentile(latencies, 0.9), latencies.size());

  measurePage(kRefreshingPage, "page changing every 100 ms", 10);
  // The idle page gives the baseline for the same figures.
  measurePage(kIdlePage, "idle page", 10);

  // The view is destroyed before the engine is finalised, and the window after both.
  wkeDestroyWebView(view);
  wkeFinalize();
  DestroyWindow(window);
  return 0;
}
