#include "torrent/piece_hasher.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "torrent/sha1.h"

namespace {

// Piece buffers in flight: about kBuffersMemory, never more than kBufferMemoryLimit.
constexpr size_t kBuffersMemory = 16u << 20;
constexpr size_t kBufferMemoryLimit = 32u << 20;
// Each buffer holds as many whole pieces as fit in this (at least one): small
// pieces are then read, handed over and digested many at a time.
constexpr size_t kBufferBytes = 1u << 20;
constexpr int kMaxWorkers = 16;

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

int coreCount() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxWorkers));
}

}  // namespace

// Holds the hasher's lock for a scope.
class CGetSHA1::Locked {
 public:
  explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Locked() { ReleaseSRWLockExclusive(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  // Waits on `condition` until `ready()` holds, the lock held around each test.
  template <typename Ready>
  void waitFor(CONDITION_VARIABLE& condition, Ready ready) {
    while (!ready()) SleepConditionVariableSRW(&condition, &lock_, INFINITE, 0);
  }
  void release() { ReleaseSRWLockExclusive(&lock_); }
  void reacquire() { AcquireSRWLockExclusive(&lock_); }

 private:
  SRWLOCK& lock_;
};

CGetSHA1::CGetSHA1(int32_t pieceLength, int64_t totalSize, int workerCount)
    : pieceLength_(pieceLength),
      pieceCapacity_(pieceLength > 0 && totalSize >= 0 ? totalSize / pieceLength + 1 : 0),
      wantedWorkers_(workerCount > 0 ? std::min(workerCount, kMaxWorkers) : coreCount()) {
  digests_.assign(static_cast<size_t>(pieceCapacity_) * CSHA1::kDigestSize, 0);
  if (pieceLength_ <= 0) return;
  const size_t length = static_cast<size_t>(pieceLength_);
  piecesPerBuffer_ = static_cast<size_t>(
      std::clamp<int64_t>(static_cast<int64_t>(kBufferBytes / length), 1, std::max<int64_t>(pieceCapacity_, 1)));
  bufferBytes_ = piecesPerBuffer_ * length;
  // Enough buffers for about 16 MiB of pieces in flight (at least four per
  // worker): a reader or worker that the system schedules late then still
  // finds work or room instead of stalling the other side.
  size_t wanted = std::max<size_t>(4 * static_cast<size_t>(wantedWorkers_) + 2, kBuffersMemory / bufferBytes_);
  size_t affordable = std::max<size_t>(2, kBufferMemoryLimit / bufferBytes_);
  size_t needed = static_cast<size_t>(pieceCapacity_) / piecesPerBuffer_ + 1;
  size_t count = std::min<size_t>({wanted, affordable, needed});
  for (size_t i = 0; i < count; ++i) {
    buffers_.emplace_back(new (std::nothrow) uint8_t[bufferBytes_]);
    if (!buffers_.back()) {
      buffers_.pop_back();
      break;
    }
    freeBuffers_.push_back(static_cast<int>(i));
  }
}

CGetSHA1::~CGetSHA1() {
  {
    Locked locked(lock_);
    stopping_ = true;
  }
  WakeAllConditionVariable(&jobReady_);
  for (auto& worker : workers_) worker.join();
}

void CGetSHA1::startWorkers() {
  workersStarted_ = true;
  int count = static_cast<int>(std::min<int64_t>(wantedWorkers_, pieceCapacity_));
  for (int i = 0; i < count; ++i) {
    try {
      workers_.emplace_back(&CGetSHA1::workerLoop, this);
    } catch (...) {
      break;  // fewer workers, or none: submitBuffer then digests on this thread
    }
  }
}

// Two pieces of one length are digested side by side, which is faster than
// one after the other on processors with the SHA instructions: within a
// buffer, and across two buffers that hold one piece each.
int CGetSHA1::takeJobs(Job taken[2]) {
  if (jobs_.empty()) return 0;
  taken[0] = jobs_.front();
  jobs_.pop_front();
  const size_t pieceLength = static_cast<size_t>(pieceLength_);
  bool lonePiece = taken[0].length <= pieceLength;
  if (!lonePiece || jobs_.empty() || jobs_.front().length != taken[0].length) return 1;
  taken[1] = jobs_.front();
  jobs_.pop_front();
  return 2;
}

void CGetSHA1::digestJobs(const Job taken[2], int count) {
  // Each job writes only its own pieces' slots of the digest buffer.
  auto slot = [this](int64_t piece) { return digests_.data() + piece * CSHA1::kDigestSize; };
  if (count == 2) {
    CSHA1::digestPairOf(buffers_[taken[0].buffer].get(), buffers_[taken[1].buffer].get(), taken[0].length,
                        slot(taken[0].firstPiece), slot(taken[1].firstPiece));
    return;
  }
  const size_t pieceLength = static_cast<size_t>(pieceLength_);
  const uint8_t* bytes = buffers_[taken[0].buffer].get();
  size_t length = taken[0].length;
  int64_t piece = taken[0].firstPiece;
  for (; length >= 2 * pieceLength; length -= 2 * pieceLength, bytes += 2 * pieceLength, piece += 2) {
    CSHA1::digestPairOf(bytes, bytes + pieceLength, pieceLength, slot(piece), slot(piece + 1));
  }
  for (; length > 0; bytes += pieceLength, ++piece) {
    size_t part = std::min(length, pieceLength);
    CSHA1::digestOf(bytes, part, slot(piece));
    length -= part;
  }
}

void CGetSHA1::finishJobs(const Job taken[2], int count) {
  for (int i = 0; i < count; ++i) freeBuffers_.push_back(taken[i].buffer);
  outstanding_ -= count;
}

void CGetSHA1::workerLoop() {
  for (;;) {
    Job taken[2];
    int count;
    {
      Locked locked(lock_);
      locked.waitFor(jobReady_, [this] { return stopping_ || !jobs_.empty(); });
      count = takeJobs(taken);
      if (count == 0) return;
    }
    digestJobs(taken, count);
    {
      Locked locked(lock_);
      finishJobs(taken, count);
    }
    WakeAllConditionVariable(&bufferFreed_);
  }
}

// While the reader has to wait, it digests queued pieces itself instead of
// sleeping: on a busy machine that is one more thread doing useful work.
bool CGetSHA1::helpWithJobs(Locked& locked) {
  Job taken[2];
  int count = takeJobs(taken);
  if (count == 0) return false;
  locked.release();
  digestJobs(taken, count);
  locked.reacquire();
  finishJobs(taken, count);
  return true;
}

int CGetSHA1::acquireBuffer() {
  Locked locked(lock_);
  while (freeBuffers_.empty()) {
    if (!helpWithJobs(locked)) SleepConditionVariableSRW(&bufferFreed_, &lock_, INFINITE, 0);
  }
  int buffer = freeBuffers_.back();
  freeBuffers_.pop_back();
  return buffer;
}

bool CGetSHA1::submitBuffer(int buffer, size_t length) {
  const int64_t pieces = static_cast<int64_t>((length + static_cast<size_t>(pieceLength_) - 1) / pieceLength_);
  // The digest buffer was sized from the listed total: never write past it.
  if (pieces > pieceCapacity_ - piecesSubmitted_) {
    Locked locked(lock_);
    freeBuffers_.push_back(buffer);
    return false;
  }
  Job job{buffer, piecesSubmitted_, length};
  piecesSubmitted_ += pieces;
  if (!workersStarted_) startWorkers();
  if (workers_.empty()) {
    digestJobs(&job, 1);
    Locked locked(lock_);
    freeBuffers_.push_back(buffer);
    return true;
  }
  {
    Locked locked(lock_);
    jobs_.push_back(job);
    ++outstanding_;
  }
  WakeConditionVariable(&jobReady_);
  return true;
}

void CGetSHA1::waitForAllDigests() {
  Locked locked(lock_);
  while (outstanding_ != 0) {
    if (!helpWithJobs(locked)) SleepConditionVariableSRW(&bufferFreed_, &lock_, INFINITE, 0);
  }
}

bool CGetSHA1::hashFile(const std::wstring& path, int64_t expectedSize, int64_t& carryCount, bool isLast) {
  if (pieceLength_ <= 0 || buffers_.empty() || expectedSize < 0) return false;

  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;

  int64_t remaining = expectedSize;
  bool endSeen = false;
  while (remaining > 0) {
    if (current_ < 0) {
      current_ = acquireBuffer();
      filled_ = 0;
    }
    size_t space = bufferBytes_ - filled_;
    size_t wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(space), remaining));
    // One byte more than the file should still hold, when the buffer has room
    // for it: a file that grew since the listing shows up without another read.
    size_t asked = wanted < space ? wanted + 1 : wanted;
    DWORD received = 0;
    if (!ReadFile(file.get(), buffers_[current_].get() + filled_, static_cast<DWORD>(asked), &received, nullptr)) {
      return false;
    }
    if (received == 0) return false;                               // shorter than listed
    if (static_cast<int64_t>(received) > remaining) return false;  // longer than listed
    endSeen = received < asked && static_cast<int64_t>(received) == remaining;
    filled_ += received;
    remaining -= received;
    if (filled_ == bufferBytes_) {
      int full = current_;
      current_ = -1;
      filled_ = 0;
      if (!submitBuffer(full, bufferBytes_)) return false;
    }
  }
  if (!endSeen) {
    uint8_t probe;
    DWORD received = 0;
    if (!ReadFile(file.get(), &probe, 1, &received, nullptr) || received != 0) return false;
  }

  return endFile(carryCount, isLast);
}

bool CGetSHA1::endFile(int64_t& carryCount, bool isLast) {
  const size_t inPiece = filled_ % static_cast<size_t>(pieceLength_);
  carryCount = inPiece == 0 ? 0 : static_cast<int64_t>(pieceLength_) - static_cast<int64_t>(inPiece);
  if (!isLast) return true;
  if (current_ >= 0 && filled_ > 0) {
    int last = current_;
    size_t length = filled_;
    current_ = -1;
    filled_ = 0;
    carryCount = 0;
    if (!submitBuffer(last, length)) return false;
  }
  waitForAllDigests();
  digestBytes_ = piecesSubmitted_ * static_cast<int64_t>(CSHA1::kDigestSize);
  return true;
}

bool CGetSHA1::hashFiles(const std::vector<FileEntry>& files) {
  if (files.empty()) return false;
  if (pieceLength_ <= 0 || buffers_.empty()) return false;
  // One file after another on this thread. Under Wine each open, first read
  // and close is a round trip to the single-threaded Wine server, and reading
  // ahead on more threads only made those trips queue up for it.
  int64_t carryCount = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!hashFile(joinedWidePath(files[i]), files[i].size, carryCount, i + 1 == files.size())) return false;
  }
  return true;
}
