// What a page capture and the shared text conversions cost, over the engine
// stand-in: the time of capturePage for 1200 x 3000 content in an 800 x 600
// view (the stand-in's own work included: it makes and paints a surface of
// the content size), and the throughput of toWide, toAnsi and toUtf8 on a
// 64 KB Chinese text. Prints one line per figure; no pass or fail.
#include <windows.h>

#include <cstdio>

#include "bench/bench_clock.h"
#include "webview/browser_view.h"

namespace {

using SetResult = void (*)(const char*, intptr_t);

}  // namespace

int main() {
  HMODULE engine = LoadLibraryW(L"node.dll");
  if (engine == nullptr) {
    std::printf("node.dll (the stand-in) not found\n");
    return 1;
  }
  auto setResult = reinterpret_cast<SetResult>(reinterpret_cast<void*>(GetProcAddress(engine, "standinSetResult")));

  BrowserView view;
  view.createOnWindow(nullptr, false);
  wkeResize(view.getViewHandle(), 800, 600);
  setResult("wkeGetContentWidth", 1200);
  setResult("wkeGetContentHeight", 3000);

  constexpr int kCaptures = 5;
  double best = 1e30;
  size_t fileSize = 0;
  for (int i = 0; i < kCaptures; ++i) {
    const double start = benchNowMs();
    ByteArray file = view.capturePage();
    const double took = benchNowMs() - start;
    fileSize = file.size();
    if (took < best) best = took;
  }
  std::printf("capturePage 1200x3000: %zu bytes, best of %d: %.1f ms\n", fileSize, kCaptures, best);

  AnsiText text;
  while (text.size() < 64 * 1024) text += gbk("制作种子文件，中文名称与路径。") + "ab12 ";
  constexpr int kRounds = 200;
  double start = benchNowMs();
  size_t units = 0;
  for (int i = 0; i < kRounds; ++i) units += toWide(text).size();
  const double wideMs = benchNowMs() - start;
  const ByteArray wide = toWide(text);
  start = benchNowMs();
  size_t bytes = 0;
  for (int i = 0; i < kRounds; ++i) bytes += toAnsi(wide).size();
  const double ansiMs = benchNowMs() - start;
  start = benchNowMs();
  for (int i = 0; i < kRounds; ++i) bytes += toUtf8(text).size();
  const double utf8Ms = benchNowMs() - start;
  const double megabytes = static_cast<double>(text.size()) * kRounds / 1e6;
  std::printf("toWide: %.0f MB/s of code-page-936 text\n", megabytes / (wideMs / 1000.0));
  std::printf("toAnsi: %.0f MB/s of code-page-936 text\n", megabytes / (ansiMs / 1000.0));
  std::printf("toUtf8: %.0f MB/s of code-page-936 text\n", megabytes / (utf8Ms / 1000.0));
  std::printf("(checksum %zu)\n", units + bytes);

  view.destroy();
  stopEngine();
  return 0;
}
