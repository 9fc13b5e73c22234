/*
 * Computes SHA-1 digests. CSHA1 gathers input into 64-byte blocks for a block function fixed at
 * construction: the portable rounds here or the SHA-extension routine, chosen once per process by
 * a cached CPUID test. finish pads and writes the bit length, and getDigest reads the state
 * big-endian. A new message needs reset first, as finish leaves the state and byte count in place.
 * digestPairOf compresses two equal-length buffers' whole blocks together, then finishes each tail
 * alone.
 */
#include "torrent/sha1.h"

#include <cpuid.h>

#include <cstring>

namespace {

const uint32_t kInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

// Called only with 1, 5 and 30, so no shift by 32 occurs.
inline uint32_t rotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

inline uint32_t loadBigEndian(const uint8_t* bytes) {
  return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

}  // namespace

// FIPS 180-1, section 7: eighty rounds over a sixteen-word window of the schedule.
void sha1BlocksPortable(uint32_t state[5], const uint8_t* blocks, size_t blockCount) {
  for (; blockCount != 0; --blockCount, blocks += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = loadBigEndian(blocks + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    auto schedule = [&w](int t) {
      // Masks index the sixteen-word ring: (t+13)&15, (t+8)&15, (t+2)&15 and t&15 are W[t-3],
      // W[t-8], W[t-14] and W[t-16], and the result overwrites W[t-16].
      uint32_t next = rotateLeft(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
      w[t & 15] = next;
      return next;
    };
    auto round = [&](uint32_t f, uint32_t k, uint32_t word) {
      uint32_t temp = rotateLeft(a, 5) + f + e + k + word;
      e = d;
      d = c;
      c = rotateLeft(b, 30);
      b = a;
      a = temp;
    };

    // The first sixteen rounds use the message words as loaded; later ones draw on the schedule.
    for (int t = 0; t < 16; ++t) round((b & c) | (~b & d), 0x5A827999, w[t]);
    for (int t = 16; t < 20; ++t) round((b & c) | (~b & d), 0x5A827999, schedule(t));
    for (int t = 20; t < 40; ++t) round(b ^ c ^ d, 0x6ED9EBA1, schedule(t));
    for (int t = 40; t < 60; ++t) round((b & c) | (b & d) | (c & d), 0x8F1BBCDC, schedule(t));
    for (int t = 60; t < 80; ++t) round(b ^ c ^ d, 0xCA62C1D6, schedule(t));

    // Feed-forward: the block's result is added to the state it started from.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

bool sha1HasShaExtensions() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  bool ssse3 = (ecx & (1u << 9)) != 0;
  bool sse41 = (ecx & (1u << 19)) != 0;
  // Returns false when leaf 7 lies beyond what the processor reports, which counts as no SHA
  // support.
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  bool sha = (ebx & (1u << 29)) != 0;
  return ssse3 && sse41 && sha;
}

namespace {

// CPUID is slow under some hypervisors: ask once.
bool sha1HasShaExtensionsCached() {
  // Initialised on the first call; C++ guarantees that happens once even across threads.
  static const bool present = sha1HasShaExtensions();
  return present;
}

}  // namespace

Sha1BlockFunction sha1BestBlockFunction() {
  return sha1HasShaExtensionsCached() ? sha1BlocksShaExtensions : sha1BlocksPortable;
}

CSHA1::CSHA1(Sha1BlockFunction blocks) : blocks_(blocks ? blocks : sha1BlocksPortable) { reset(); }

void CSHA1::reset() {
  std::memcpy(state_, kInitialState, sizeof state_);
  totalBytes_ = 0;
  pendingCount_ = 0;
}

void CSHA1::addBytes(const void* data, size_t count) {
  auto* bytes = static_cast<const uint8_t*>(data);
  totalBytes_ += count;
  if (pendingCount_ != 0) {
    size_t take = count < 64 - pendingCount_ ? count : 64 - pendingCount_;
    std::memcpy(pending_ + pendingCount_, bytes, take);
    pendingCount_ += take;
    bytes += take;
    count -= take;
    // Still short of a block: the bytes wait in pending_ for the next call.
    if (pendingCount_ < 64) return;
    blocks_(state_, pending_, 1);
    pendingCount_ = 0;
  }
  // Whole blocks straight from the caller's buffer, without copying.
  size_t wholeBlocks = count / 64;
  if (wholeBlocks != 0) blocks_(state_, bytes, wholeBlocks);
  bytes += wholeBlocks * 64;
  count -= wholeBlocks * 64;
  std::memcpy(pending_, bytes, count);
  pendingCount_ = count;
}

void CSHA1::finish() {
  uint64_t bitCount = totalBytes_ * 8;
  uint8_t tail[128] = {};
  std::memcpy(tail, pending_, pendingCount_);
  tail[pendingCount_] = 0x80;
  // Padding needs the 0x80 byte and 8 length bytes after the data: 55 pending bytes fit in one
  // block, 56 need two.
  size_t tailSize = pendingCount_ + 9 <= 64 ? 64 : 128;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<uint8_t>(bitCount >> (8 * i));
  blocks_(state_, tail, tailSize / 64);
  pendingCount_ = 0;
}

void CSHA1::getDigest(uint8_t digest[kDigestSize]) const {
  for (int i = 0; i < 5; ++i) {
    digest[4 * i] = static_cast<uint8_t>(state_[i] >> 24);
    digest[4 * i + 1] = static_cast<uint8_t>(state_[i] >> 16);
    digest[4 * i + 2] = static_cast<uint8_t>(state_[i] >> 8);
    digest[4 * i + 3] = static_cast<uint8_t>(state_[i]);
  }
}

void CSHA1::digestOf(const void* data, size_t count, uint8_t digest[kDigestSize], Sha1BlockFunction blocks) {
  CSHA1 sha(blocks);
  sha.addBytes(data, count);
  sha.finish();
  sha.getDigest(digest);
}

void CSHA1::digestPairOf(const void* dataA, const void* dataB, size_t count, uint8_t digestA[kDigestSize],
                         uint8_t digestB[kDigestSize]) {
  // Without the extensions the pair gives the same digests as two plain passes.
  if (!sha1HasShaExtensionsCached()) {
    digestOf(dataA, count, digestA);
    digestOf(dataB, count, digestB);
    return;
  }
  CSHA1 shaA(sha1BlocksShaExtensions);
  CSHA1 shaB(sha1BlocksShaExtensions);
  size_t wholeBlocks = count / 64;
  sha1BlockPairsShaExtensions(shaA.state_, static_cast<const uint8_t*>(dataA), shaB.state_,
                              static_cast<const uint8_t*>(dataB), wholeBlocks);
  size_t done = wholeBlocks * 64;
  // Both counts start at the bytes already compressed, so padding encodes the full length;
  // addBytes then only buffers the tail under 64 bytes, as pending is empty.
  shaA.totalBytes_ = shaB.totalBytes_ = done;
  shaA.addBytes(static_cast<const uint8_t*>(dataA) + done, count - done);
  shaB.addBytes(static_cast<const uint8_t*>(dataB) + done, count - done);
  shaA.finish();
  shaB.finish();
  shaA.getDigest(digestA);
  shaB.getDigest(digestB);
}
