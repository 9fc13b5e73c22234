#include "torrent/piece_hasher.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "torrent/digest_pool.h"
#include "torrent/sha1.h"

CGetSHA1::CGetSHA1(int32_t pieceLength, int64_t totalSize, int workerCount, const std::atomic<bool>* cancel)
    : pieceLength_(pieceLength), totalSize_(std::max<int64_t>(totalSize, 0)), cancel_(cancel) {
  if (pieceLength_ <= 0 || totalSize < 0) return;
  // One slot more than whole pieces fit, for the last, short piece.
  const int64_t capacity = totalSize_ / pieceLength_ + 1;
  try {
    digests_.assign(static_cast<size_t>(capacity) * CSHA1::kDigestSize, 0);
    pool_ = std::make_unique<DigestPool>(pieceLength_, capacity, digests_.data(), workerCount, cancel_);
  } catch (const std::bad_alloc&) {
    pool_.reset();  // room() then offers nothing and finish() fails
  }
  if (pool_ && !pool_->usable()) pool_.reset();
}

// The pool goes first (it is declared after the digests): its workers may
// still be writing digests until it has stopped them.
CGetSHA1::~CGetSHA1() = default;

int64_t CGetSHA1::hashedBytes() const { return pool_ ? pool_->digestedBytes() : 0; }

CGetSHA1::Room CGetSHA1::room() {
  offered_ = 0;
  const int64_t left = totalSize_ - streamed_;
  if (!pool_ || left <= 0 || cancelled()) return {};
  if (current_ < 0) {
    current_ = pool_->acquire();
    filled_ = 0;
    if (current_ < 0) return {};
  }
  const size_t space = pool_->bufferBytes() - filled_;
  offered_ = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(space), left));
  return {pool_->bytes(current_) + filled_, offered_, space};
}

bool CGetSHA1::commit(size_t count) {
  if (count > offered_) return false;
  offered_ = 0;
  filled_ += count;
  streamed_ += static_cast<int64_t>(count);
  // Only a full buffer goes out mid-stream: buffers hold whole pieces, so
  // every piece but the last is digested whole.
  if (filled_ == pool_->bufferBytes()) submitCurrent();
  return true;
}

bool CGetSHA1::append(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    Room free = room();
    if (free.size == 0) return false;
    size_t part = std::min(count, free.size);
    std::memcpy(free.bytes, bytes, part);
    commit(part);
    bytes += part;
    count -= part;
  }
  return true;
}

void CGetSHA1::submitCurrent() {
  const size_t length = static_cast<size_t>(pieceLength_);
  const int64_t pieces = static_cast<int64_t>((filled_ + length - 1) / length);
  pool_->submit(current_, filled_, piecesSubmitted_);
  piecesSubmitted_ += pieces;
  current_ = -1;
  filled_ = 0;
}

bool CGetSHA1::finish() {
  if (!pool_ || cancelled() || streamed_ != totalSize_) return false;
  if (current_ >= 0) {
    if (filled_ > 0) {
      submitCurrent();
    } else {
      pool_->giveBack(current_);
      current_ = -1;
    }
  }
  pool_->waitForAll();
  if (cancelled()) return false;
  digestBytes_ = piecesSubmitted_ * static_cast<int64_t>(CSHA1::kDigestSize);
  return true;
}
