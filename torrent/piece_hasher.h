// The piece hasher: cuts a stream of bytes (one file, or the listed files laid
// end to end) into pieces of one piece length and makes the SHA-1 digest of
// each. It knows nothing of files: a reader (torrent/source_reader.h) pours
// the bytes in, and the digest pool (torrent/digest_pool.h) digests them.
//
//   CGetSHA1 hasher(pieceLength, totalSize);
//   while (bytes left) { auto room = hasher.room(); n = read(room.bytes, room.size); hasher.commit(n); }
//   hasher.finish();            // the last, short piece; waits for every digest
//   use hasher.digests(), hasher.digestBytes()
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/text_convert.h"

class DigestPool;

class CGetSHA1 {
 public:
  // `totalSize` (all source bytes) sizes the digest buffer; the hasher never
  // takes more bytes than that. `workerCount` 0 means one per core. Once
  // `cancel` (which may be null) is set, room() offers nothing and finish() fails.
  CGetSHA1(int32_t pieceLength, int64_t totalSize, int workerCount = 0, const std::atomic<bool>* cancel = nullptr);
  virtual ~CGetSHA1();
  CGetSHA1(const CGetSHA1&) = delete;
  CGetSHA1& operator=(const CGetSHA1&) = delete;

  // Where the next bytes of the stream go: `size` bytes of room at `bytes`
  // (never more than the total still expects). `writable` (at least `size`)
  // may be written, so a reader can ask for one byte more than it expects and
  // see a file that grew without another read; only committed bytes count.
  // Empty when the stream is complete, the make was cancelled or the hasher
  // could not be set up.
  struct Room {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t writable = 0;
  };
  Room room();
  // The first `count` bytes of the last room() now hold stream bytes. False
  // when that is more than the room offered.
  bool commit(size_t count);
  // The copying form of room() and commit(); false when the bytes do not all fit.
  bool append(const uint8_t* bytes, size_t count);
  // Digests the final partial piece and waits for every digest. False when
  // the stream is shorter than the total, or the make was cancelled.
  bool finish();

  int64_t streamedBytes() const { return streamed_; }
  int64_t totalBytes() const { return totalSize_; }
  // Bytes digested so far; any thread may read it.
  int64_t hashedBytes() const;

  // The concatenated digests, valid after finish() has succeeded.
  const uint8_t* digests() const { return digests_.data(); }
  int64_t digestBytes() const { return digestBytes_; }

 private:
  bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
  void submitCurrent();

  const int32_t pieceLength_;
  const int64_t totalSize_;
  const std::atomic<bool>* const cancel_;
  ByteArray digests_;
  int64_t digestBytes_ = 0;
  std::unique_ptr<DigestPool> pool_;

  int64_t streamed_ = 0;
  int64_t piecesSubmitted_ = 0;
  // The buffer being filled: its index (-1 for none) and its bytes so far.
  int current_ = -1;
  size_t filled_ = 0;
  size_t offered_ = 0;  // the size of the last room()
};
