// Reading the source's files into the piece hasher, in list order, each file
// exactly as long as the listing said.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torrent/folder_walk.h"
#include "torrent/make_observer.h"
#include "torrent/piece_hasher.h"

enum class HashResult {
  done,
  // A file could not be opened or read to its end, or holds more or fewer
  // bytes than listed.
  failed,
  cancelled,
};

// Streams every listed file into `hasher` in list order, then finishes it.
// False for an empty list. `observer` (may be null) hears of every file and
// buffer, and can cancel.
HashResult hashFiles(CGetSHA1& hasher, const std::vector<FileEntry>& files, const MakeObserver* observer);

// The same for one file of `size` bytes at the full path `path`.
HashResult hashSingleFile(CGetSHA1& hasher, const std::wstring& path, int64_t size, const MakeObserver* observer);
