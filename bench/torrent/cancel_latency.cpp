// How soon a make stops once it is cancelled: a make of <file> on a thread of
// its own, cancelled from this thread once <after-MB> have been hashed; the
// time from setting the cancel to makeTorrent's return.
//
//   torrent_cancel_latency <file> <save folder> [rounds] [after-MB]
//
// Prints one line per round and the worst and median milliseconds.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_clock.h"
#include "torrent/make_torrent.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: torrent_cancel_latency <file> <save folder> [rounds] [after-MB]\n");
    return 64;
  }
  int rounds = argc > 3 ? _wtoi(argv[3]) : 10;
  int64_t after = (argc > 4 ? _wtoi(argv[4]) : 256) * (int64_t{1} << 20);
  std::vector<double> latencies;
  for (int round = 0; round < rounds; ++round) {
    MakeObserver observer;
    std::atomic<int64_t> hashed{0};
    observer.onProgress = [&](int64_t done, int64_t, const std::wstring&) { hashed = done; };
    int status = 1;
    double returned = 0;
    std::thread maker([&] {
      status = makeTorrent(2, toAnsi(argv[1]), "http://127.0.0.1:9/announce", toAnsi(argv[2]), 1, "", &observer,
                           nullptr);
      returned = benchNowMs();
    });
    while (hashed < after && status == 1) Sleep(1);
    double cancelled = benchNowMs();
    observer.cancel = true;
    maker.join();
    if (status != kTorrentCancelled) {
      std::fprintf(stderr, "round %d: status %d, the make ended before the cancel\n", round, status);
      return 1;
    }
    latencies.push_back(returned - cancelled);
    std::printf("round %d: %.1f ms\n", round, returned - cancelled);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("cancel to return: worst %.1f ms, median %.1f ms over %zu rounds\n", latencies.back(),
              latencies[latencies.size() / 2], latencies.size());
  return 0;
}
