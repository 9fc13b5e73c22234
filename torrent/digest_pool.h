// The piece buffers and the threads that digest them.
//
// A reader takes a free buffer, fills it with whole pieces (the last buffer of
// a source may end in a short piece) and submits it; one worker per processor
// core digests submitted buffers into the digest slots of their pieces, and
// the reader digests queued buffers too whenever it would otherwise wait. The
// digests do not depend on who made them. After a cancel, queued buffers are
// given back undigested.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

class DigestPool {
 public:
  // `digests` holds `pieceCapacity` slots of 20 bytes; piece k's digest goes
  // into slot k. `workerCount` 0 means one per core. `cancel` may be null.
  DigestPool(int32_t pieceLength, int64_t pieceCapacity, uint8_t* digests, int workerCount,
             const std::atomic<bool>* cancel);
  ~DigestPool();  // stops the workers; what was queued is dropped
  DigestPool(const DigestPool&) = delete;
  DigestPool& operator=(const DigestPool&) = delete;

  // False when not even one buffer could be allocated.
  bool usable() const { return !buffers_.empty(); }
  // Whole pieces per buffer times the piece length.
  size_t bufferBytes() const { return bufferBytes_; }

  // A free buffer, waiting for one (and digesting queued ones meanwhile) when
  // none is free; -1 once the make has been cancelled.
  int acquire();
  uint8_t* bytes(int buffer) { return buffers_[static_cast<size_t>(buffer)].get(); }
  // Hands over a buffer holding `length` bytes: the pieces from `firstPiece`
  // on, the last one possibly short.
  void submit(int buffer, size_t length, int64_t firstPiece);
  // Gives back a buffer that will not be submitted.
  void giveBack(int buffer);
  // Returns when every submitted buffer has been digested, or dropped after a cancel.
  void waitForAll();
  // Bytes digested so far; any thread may read it.
  int64_t digestedBytes() const { return digested_.load(std::memory_order_relaxed); }

 private:
  struct Job {
    int buffer;
    int64_t firstPiece;
    size_t length;
  };
  class Locked;

  bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
  bool helpWithJobs(Locked& locked);
  // With the lock held: takes the next one or two queued jobs; returns how many.
  int takeJobs(Job taken[2]);
  void digestJobs(const Job taken[2], int count);
  // With the lock held: gives the jobs' buffers back.
  void finishJobs(const Job taken[2], int count, bool digested);
  void startWorkers();
  void workerLoop();

  const int32_t pieceLength_;
  const int64_t pieceCapacity_;
  uint8_t* const digests_;
  const std::atomic<bool>* const cancel_;
  int wantedWorkers_;
  size_t bufferBytes_ = 0;
  std::atomic<int64_t> digested_{0};

  std::vector<std::unique_ptr<uint8_t[]>> buffers_;
  // The system's slim lock and condition variables: under Wine they wait on
  // futexes, where the C++ library's go through the Wine server on every
  // hand-over between reader and workers, which cost more than the hashing.
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE jobReady_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE bufferFreed_ = CONDITION_VARIABLE_INIT;
  std::vector<int> freeBuffers_;
  std::deque<Job> jobs_;
  int64_t outstanding_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  bool workersStarted_ = false;
};
