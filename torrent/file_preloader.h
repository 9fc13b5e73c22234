// Reads the small files of a file list ahead of the hasher, on a few threads.
//
// Opening and closing a file costs far more than reading a few kilobytes of
// it (under Wine each is a round trip to the Wine server), so a folder of many
// small files is bound by those calls, one after another. Loader threads make
// them side by side, a bounded window ahead of the hasher, which takes each
// file's bytes in list order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "torrent/folder_walk.h"
#include "webview/text_convert.h"

class FilePreloader {
 public:
  // Files of at most kMaxFileSize bytes are loaded; the rest are left to the caller.
  static constexpr int64_t kMaxFileSize = 1 << 20;

  explicit FilePreloader(const std::vector<FileEntry>& files, int threadCount = 4);
  ~FilePreloader();
  FilePreloader(const FilePreloader&) = delete;
  FilePreloader& operator=(const FilePreloader&) = delete;

  bool loads(size_t index) const { return isSmall(index); }
  // Waits for file `index` (taken in increasing order) and hands out its
  // bytes; false when it could not be opened or did not hold exactly its
  // listed size.
  bool take(size_t index, ByteArray& bytes);

 private:
  enum class State { waiting, loading, loaded, failed };
  struct Slot {
    State state = State::waiting;
    ByteArray bytes;
  };

  bool isSmall(size_t index) const { return (*files_)[index].size <= kMaxFileSize; }
  void loaderLoop();
  bool load(const FileEntry& file, ByteArray& bytes) const;

  const std::vector<FileEntry>* files_;
  std::vector<Slot> slots_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  size_t next_ = 0;          // the next file a loader takes up
  size_t taken_ = 0;         // files before this one have been handed out
  int64_t bytesAhead_ = 0;   // loaded or loading bytes not yet handed out
  bool stopping_ = false;
  std::vector<std::thread> loaders_;
};
