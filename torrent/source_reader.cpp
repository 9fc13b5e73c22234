#include "torrent/source_reader.h"

#include <windows.h>

#include <algorithm>

#include "base/owned_handle.h"

namespace {

bool cancelled(const MakeObserver* observer) { return observer && observer->cancelled(); }

// Pours one file of `expectedSize` bytes into the hasher.
HashResult streamFile(CGetSHA1& hasher, const std::wstring& path, int64_t expectedSize, const MakeObserver* observer) {
  if (cancelled(observer)) return HashResult::cancelled;
  if (observer) observer->report(hasher.hashedBytes(), hasher.totalBytes(), path);
  KernelHandle file(CreateFileW(longPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) return HashResult::failed;

  int64_t remaining = expectedSize;
  bool endSeen = false;
  while (remaining > 0) {
    CGetSHA1::Room room = hasher.room();
    if (room.size == 0) return cancelled(observer) ? HashResult::cancelled : HashResult::failed;
    size_t wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(room.size), remaining));
    // One byte more than the file should still hold, when the buffer has room
    // for it: a file that grew since the listing shows up without another read.
    size_t asked = wanted < room.writable ? wanted + 1 : wanted;
    DWORD received = 0;
    if (!ReadFile(file.get(), room.bytes, static_cast<DWORD>(asked), &received, nullptr)) return HashResult::failed;
    if (received == 0) return HashResult::failed;                               // shorter than listed
    if (static_cast<int64_t>(received) > remaining) return HashResult::failed;  // longer than listed
    endSeen = received < asked && static_cast<int64_t>(received) == remaining;
    hasher.commit(received);
    remaining -= received;
    if (observer) observer->report(hasher.hashedBytes(), hasher.totalBytes(), path);
  }
  if (!endSeen) {
    uint8_t probe;
    DWORD received = 0;
    if (!ReadFile(file.get(), &probe, 1, &received, nullptr) || received != 0) return HashResult::failed;
  }
  return HashResult::done;
}

HashResult finish(CGetSHA1& hasher, const std::wstring& lastPath, const MakeObserver* observer) {
  if (!hasher.finish()) return cancelled(observer) ? HashResult::cancelled : HashResult::failed;
  if (observer) observer->report(hasher.hashedBytes(), hasher.totalBytes(), lastPath);
  return HashResult::done;
}

}  // namespace

HashResult hashFiles(CGetSHA1& hasher, const std::vector<FileEntry>& files, const MakeObserver* observer) {
  if (files.empty()) return HashResult::failed;
  // One file after another on this thread. Under Wine each open, first read
  // and close is a round trip to the single-threaded Wine server, and reading
  // ahead on more threads only made those trips queue up for it.
  std::wstring path;
  for (const FileEntry& file : files) {
    path = joinedWidePath(file);
    HashResult result = streamFile(hasher, path, file.size, observer);
    if (result != HashResult::done) return result;
  }
  return finish(hasher, path, observer);
}

HashResult hashSingleFile(CGetSHA1& hasher, const std::wstring& path, int64_t size, const MakeObserver* observer) {
  HashResult result = streamFile(hasher, path, size, observer);
  return result == HashResult::done ? finish(hasher, path, observer) : result;
}
