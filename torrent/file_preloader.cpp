/*
 * Loads small files on background threads, a bounded window ahead of a consumer that takes them in
 * increasing index order. Each file's slot goes from waiting to loading, then to loaded or failed.
 * One SRW lock guards the slots and the counters next_, taken_ and bytesAhead_, and one condition
 * variable is woken whenever any of them changes. Loaders claim the next small file while the
 * window has room, read it with the lock released, then publish it. take() moves the window on,
 * waits for its slot and moves the bytes out.
 */
#include "torrent/file_preloader.h"

namespace {

// Bytes loaded ahead of the hasher, and files ahead, at most.
constexpr int64_t kWindowBytes = 16 << 20;
constexpr size_t kWindowFiles = 256;

}  // namespace

FilePreloader::FilePreloader(const std::vector<FileEntry>& files, int threadCount)
    : files_(&files), slots_(files.size()) {
  for (int i = 0; i < threadCount; ++i) {
    try {
      loaders_.emplace_back(&FilePreloader::loaderLoop, this);
    } catch (...) {
      // When no thread starts, loaders_ stays empty and take() reads each file on the caller's
      // thread; fewer threads than asked only load more slowly.
      break;  // take() then loads the file itself
    }
  }
}

FilePreloader::~FilePreloader() {
  AcquireSRWLockExclusive(&lock_);
  // stopping_ is set under the lock so a loader cannot test it and then sleep past the wake; a
  // loader that is mid-read finishes that file before join returns.
  stopping_ = true;
  ReleaseSRWLockExclusive(&lock_);
  WakeAllConditionVariable(&changed_);
  for (auto& loader : loaders_) loader.join();
}

bool FilePreloader::load(const FileEntry& file, ByteArray& bytes) const {
  HANDLE handle = CreateFileW(joinedWidePath(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // One byte more than listed: a file that grew since the listing shows up.
  bytes.resize(static_cast<size_t>(file.size) + 1);
  size_t received = 0;
  bool ok = true;
  while (ok && received < bytes.size()) {
    DWORD count = 0;
    ok = ReadFile(handle, bytes.data() + received, static_cast<DWORD>(bytes.size() - received), &count, nullptr) != 0;
    if (count == 0) break;
    received += count;
  }
  CloseHandle(handle);
  // Reading stops at end of file (count 0). A file that grew fills the extra byte and a file that
  // shrank falls short, so both fail the exact-size check.
  if (!ok || received != static_cast<size_t>(file.size)) return false;
  bytes.resize(received);
  return true;
}

void FilePreloader::loaderLoop() {
  AcquireSRWLockExclusive(&lock_);
  for (;;) {
    while (next_ < slots_.size() && !isSmall(next_)) ++next_;
    if (stopping_ || next_ >= slots_.size()) break;
    const int64_t size = (*files_)[next_].size;
    // There are two limits: files past the last one taken (after take(9), taken_ is 10, so up to
    // index 265), and 16 MiB of bytes not yet handed out. With nothing ahead, one file always
    // fits.
    bool roomAhead = next_ < taken_ + kWindowFiles && (bytesAhead_ == 0 || bytesAhead_ + size <= kWindowBytes);
    if (!roomAhead) {
      SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
      continue;
    }
    size_t index = next_++;
    bytesAhead_ += size;
    slots_[index].state = State::loading;
    ReleaseSRWLockExclusive(&lock_);

    ByteArray bytes;
    bool loaded = load((*files_)[index], bytes);

    AcquireSRWLockExclusive(&lock_);
    slots_[index].bytes = std::move(bytes);
    slots_[index].state = loaded ? State::loaded : State::failed;
    WakeAllConditionVariable(&changed_);
  }
  ReleaseSRWLockExclusive(&lock_);
}

bool FilePreloader::take(size_t index, ByteArray& bytes) {
  if (index >= slots_.size() || !isSmall(index)) return false;
  AcquireSRWLockExclusive(&lock_);
  taken_ = index;
  WakeAllConditionVariable(&changed_);  // the window moved on
  if (loaders_.empty() && slots_[index].state == State::waiting) {
    // No loader threads could be started: load it here.
    slots_[index].state = load((*files_)[index], slots_[index].bytes) ? State::loaded : State::failed;
    // bytesAhead_ is raised here so the subtraction below balances, as it does for files that
    // loaders claim.
    bytesAhead_ += (*files_)[index].size;
  }
  while (slots_[index].state == State::waiting || slots_[index].state == State::loading) {
    SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
  }
  bool loaded = slots_[index].state == State::loaded;
  bytes = std::move(slots_[index].bytes);
  slots_[index].bytes = ByteArray();
  bytesAhead_ -= (*files_)[index].size;
  taken_ = index + 1;
  ReleaseSRWLockExclusive(&lock_);
  WakeAllConditionVariable(&changed_);
  return loaded;
}
