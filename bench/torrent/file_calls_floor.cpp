// What the system's file calls alone cost for a folder of many small files:
// each file opened, read whole into one reused buffer and closed, and nothing
// else (no hashing, no torrent). No torrent maker that reads the files through
// these calls can be faster than this on the same machine.
//
//   torrent_file_floor <folder>
//
// Prints the files' count, the seconds for all of them, the microseconds per
// file, and the microseconds of one bare round trip to the system (a wait on
// an event that is not set: under Wine it goes to the Wine server).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_clock.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: torrent_file_floor <folder>\n");
    return 64;
  }
  std::wstring folder = argv[1];
  std::vector<std::wstring> paths;
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return 1;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) paths.push_back(folder + L"\\" + found.cFileName);
  } while (FindNextFileW(listing, &found));
  FindClose(listing);

  std::vector<char> buffer(1 << 20);
  double start = benchNowMs() / 1000;
  for (const auto& path : paths) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD received = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &received, nullptr) && received != 0) {
    }
    CloseHandle(file);
  }
  double files = benchNowMs() / 1000 - start;

  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const int trips = 5000;
  start = benchNowMs() / 1000;
  for (int i = 0; i < trips; ++i) WaitForSingleObject(event, 0);
  double trip = (benchNowMs() / 1000 - start) / trips;
  CloseHandle(event);

  std::printf("%zu %.3f %.1f %.1f\n", paths.size(), files, files * 1e6 / static_cast<double>(paths.size()), trip * 1e6);
  return 0;
}
