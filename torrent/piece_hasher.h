// The piece hasher: cuts the source (one file, or the listed files laid end to
// end) into pieces of one piece length and makes the SHA-1 digest of each.
//
// The calling thread reads into a bounded set of buffers of several whole
// pieces each; one worker per processor core digests full buffers, and the
// reader digests queued buffers too whenever it would otherwise wait. Every call still blocks until
// its result is complete, and the digests do not depend on who made them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "torrent/folder_walk.h"
#include "base/text_convert.h"

class CGetSHA1 {
 public:
  // `totalSize` (all source bytes) sizes the digest buffer; the hasher never
  // digests more bytes than that. `workerCount` 0 means one per core.
  CGetSHA1(int32_t pieceLength, int64_t totalSize, int workerCount = 0);
  virtual ~CGetSHA1();
  CGetSHA1(const CGetSHA1&) = delete;
  CGetSHA1& operator=(const CGetSHA1&) = delete;

  // Hashes one file that must hold exactly `expectedSize` bytes, continuing
  // the piece begun in earlier files. `carryCount` is the number of bytes
  // still missing from the piece in progress (0 for none); it starts at 0 and
  // is passed to every call of one make. With `isLast` the final partial piece
  // is digested and the call returns once every digest is made.
  // False when the file cannot be opened or read to its end, or holds more or
  // fewer bytes than expected.
  bool hashFile(const std::wstring& path, int64_t expectedSize, int64_t& carryCount, bool isLast);
  // Hashes every file of the list in list order; false for an empty list or
  // the first file that fails.
  bool hashFiles(const std::vector<FileEntry>& files);

  // The concatenated digests, valid after the last hashFile has succeeded.
  const uint8_t* digests() const { return digests_.data(); }
  int64_t digestBytes() const { return digestBytes_; }

 private:
  // A full buffer (or the last, partly filled one): its pieces, in order.
  struct Job {
    int buffer;
    int64_t firstPiece;
    size_t length;
  };

  // After a file's bytes: updates carryCount; for the last file, digests the
  // final partial piece and waits for every digest.
  bool endFile(int64_t& carryCount, bool isLast);
  class Locked;
  bool helpWithJobs(Locked& locked);
  // With the lock held: takes the next one or two queued jobs; returns how many.
  int takeJobs(Job taken[2]);
  void digestJobs(const Job taken[2], int count);
  // With the lock held: gives the jobs' buffers back.
  void finishJobs(const Job taken[2], int count);
  int acquireBuffer();
  bool submitBuffer(int buffer, size_t length);
  void waitForAllDigests();
  void startWorkers();
  void workerLoop();

  const int32_t pieceLength_;
  const int64_t pieceCapacity_;
  int wantedWorkers_;
  ByteArray digests_;
  int64_t digestBytes_ = 0;
  int64_t piecesSubmitted_ = 0;

  // Whole pieces per buffer, and the buffers' size.
  size_t piecesPerBuffer_ = 1;
  size_t bufferBytes_ = 0;
  // The buffer being filled: its index (-1 for none) and its bytes so far.
  int current_ = -1;
  size_t filled_ = 0;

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
