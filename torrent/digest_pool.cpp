#include "torrent/digest_pool.h"

#include <algorithm>
#include <new>

#include "torrent/sha1.h"

namespace {

// Piece buffers in flight: about kBuffersMemory, never more than kBufferMemoryLimit.
constexpr size_t kBuffersMemory = 16u << 20;
constexpr size_t kBufferMemoryLimit = 32u << 20;
// Each buffer holds as many whole pieces as fit in this (at least one): small
// pieces are then read, handed over and digested many at a time.
constexpr size_t kBufferBytes = 1u << 20;
constexpr int kMaxWorkers = 16;

int coreCount() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxWorkers));
}

}  // namespace

// Holds the pool's lock for a scope.
class DigestPool::Locked {
 public:
  explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Locked() { ReleaseSRWLockExclusive(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  void sleepOn(CONDITION_VARIABLE& condition) { SleepConditionVariableSRW(&condition, &lock_, INFINITE, 0); }
  void release() { ReleaseSRWLockExclusive(&lock_); }
  void reacquire() { AcquireSRWLockExclusive(&lock_); }

 private:
  SRWLOCK& lock_;
};

DigestPool::DigestPool(int32_t pieceLength, int64_t pieceCapacity, uint8_t* digests, int workerCount,
                       const std::atomic<bool>* cancel)
    : pieceLength_(pieceLength),
      pieceCapacity_(pieceCapacity),
      digests_(digests),
      cancel_(cancel),
      wantedWorkers_(workerCount > 0 ? std::min(workerCount, kMaxWorkers) : coreCount()) {
  if (pieceLength_ <= 0 || pieceCapacity_ <= 0) return;
  const size_t length = static_cast<size_t>(pieceLength_);
  size_t piecesPerBuffer = static_cast<size_t>(
      std::clamp<int64_t>(static_cast<int64_t>(kBufferBytes / length), 1, std::max<int64_t>(pieceCapacity_, 1)));
  bufferBytes_ = piecesPerBuffer * length;
  // Enough buffers for about 16 MiB of pieces in flight (at least four per
  // worker): a reader or worker that the system schedules late then still
  // finds work or room instead of stalling the other side.
  size_t wanted = std::max<size_t>(4 * static_cast<size_t>(wantedWorkers_) + 2, kBuffersMemory / bufferBytes_);
  size_t affordable = std::max<size_t>(2, kBufferMemoryLimit / bufferBytes_);
  size_t needed = static_cast<size_t>(pieceCapacity_) / piecesPerBuffer + 1;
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

DigestPool::~DigestPool() {
  {
    Locked locked(lock_);
    stopping_ = true;
  }
  WakeAllConditionVariable(&jobReady_);
  for (auto& worker : workers_) worker.join();
}

void DigestPool::startWorkers() {
  workersStarted_ = true;
  int count = static_cast<int>(std::min<int64_t>(wantedWorkers_, pieceCapacity_));
  for (int i = 0; i < count; ++i) {
    try {
      workers_.emplace_back(&DigestPool::workerLoop, this);
    } catch (...) {
      break;  // fewer workers, or none: submit then digests on the reader's thread
    }
  }
}

// Two pieces of one length are digested side by side, which is faster than
// one after the other on processors with the SHA instructions: within a
// buffer, and across two buffers that hold one piece each.
int DigestPool::takeJobs(Job taken[2]) {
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

void DigestPool::digestJobs(const Job taken[2], int count) {
  // Each job writes only its own pieces' slots of the digest buffer.
  auto slot = [this](int64_t piece) { return digests_ + piece * CSHA1::kDigestSize; };
  if (count == 2) {
    CSHA1::digestPairOf(bytes(taken[0].buffer), bytes(taken[1].buffer), taken[0].length, slot(taken[0].firstPiece),
                        slot(taken[1].firstPiece));
    return;
  }
  const size_t pieceLength = static_cast<size_t>(pieceLength_);
  const uint8_t* at = bytes(taken[0].buffer);
  size_t length = taken[0].length;
  int64_t piece = taken[0].firstPiece;
  for (; length >= 2 * pieceLength; length -= 2 * pieceLength, at += 2 * pieceLength, piece += 2) {
    CSHA1::digestPairOf(at, at + pieceLength, pieceLength, slot(piece), slot(piece + 1));
  }
  for (; length > 0; at += pieceLength, ++piece) {
    size_t part = std::min(length, pieceLength);
    CSHA1::digestOf(at, part, slot(piece));
    length -= part;
  }
}

void DigestPool::finishJobs(const Job taken[2], int count, bool digested) {
  for (int i = 0; i < count; ++i) {
    freeBuffers_.push_back(taken[i].buffer);
    if (digested) digested_.fetch_add(static_cast<int64_t>(taken[i].length), std::memory_order_relaxed);
  }
  outstanding_ -= count;
}

void DigestPool::workerLoop() {
  for (;;) {
    Job taken[2];
    int count;
    {
      Locked locked(lock_);
      while (!stopping_ && jobs_.empty()) locked.sleepOn(jobReady_);
      count = takeJobs(taken);
      if (count == 0) return;
    }
    // After a cancel the pieces are not worth digesting: the buffers go back
    // at once, so the reader and waitForAll return without delay.
    bool digest = !cancelled();
    if (digest) digestJobs(taken, count);
    {
      Locked locked(lock_);
      finishJobs(taken, count, digest);
    }
    WakeAllConditionVariable(&bufferFreed_);
  }
}

// While the reader has to wait, it digests queued pieces itself instead of
// sleeping: on a busy machine that is one more thread doing useful work.
bool DigestPool::helpWithJobs(Locked& locked) {
  Job taken[2];
  int count = takeJobs(taken);
  if (count == 0) return false;
  bool digest = !cancelled();
  if (digest) {
    locked.release();
    digestJobs(taken, count);
    locked.reacquire();
  }
  finishJobs(taken, count, digest);
  return true;
}

int DigestPool::acquire() {
  if (buffers_.empty()) return -1;
  Locked locked(lock_);
  while (freeBuffers_.empty()) {
    if (cancelled()) return -1;
    if (!helpWithJobs(locked)) locked.sleepOn(bufferFreed_);
  }
  if (cancelled()) return -1;
  int buffer = freeBuffers_.back();
  freeBuffers_.pop_back();
  return buffer;
}

void DigestPool::giveBack(int buffer) {
  {
    Locked locked(lock_);
    freeBuffers_.push_back(buffer);
  }
  WakeAllConditionVariable(&bufferFreed_);
}

void DigestPool::submit(int buffer, size_t length, int64_t firstPiece) {
  Job job{buffer, firstPiece, length};
  if (!workersStarted_) startWorkers();
  if (workers_.empty()) {
    bool digest = !cancelled();
    if (digest) digestJobs(&job, 1);
    Locked locked(lock_);
    ++outstanding_;
    finishJobs(&job, 1, digest);
    return;
  }
  {
    Locked locked(lock_);
    jobs_.push_back(job);
    ++outstanding_;
  }
  WakeConditionVariable(&jobReady_);
}

void DigestPool::waitForAll() {
  Locked locked(lock_);
  while (outstanding_ != 0) {
    if (!helpWithJobs(locked)) locked.sleepOn(bufferFreed_);
  }
}
