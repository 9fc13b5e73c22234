// SHA-1 (FIPS 180-1). The block function is chosen once at run time: the
// processor's SHA extensions when CPUID reports them, a portable one otherwise,
// so the same program runs on every x86 processor.
#pragma once

#include <cstddef>
#include <cstdint>

// Compresses `blockCount` 64-byte blocks into the five state words.
using Sha1BlockFunction = void (*)(uint32_t state[5], const uint8_t* blocks, size_t blockCount);

void sha1BlocksPortable(uint32_t state[5], const uint8_t* blocks, size_t blockCount);
// Only call when sha1HasShaExtensions() is true.
void sha1BlocksShaExtensions(uint32_t state[5], const uint8_t* blocks, size_t blockCount);
// The same for two messages at once, `blockCount` blocks of each: on these
// instructions one message leaves the processor waiting half of the time.
// Only call when sha1HasShaExtensions() is true.
void sha1BlockPairsShaExtensions(uint32_t stateA[5], const uint8_t* blocksA, uint32_t stateB[5], const uint8_t* blocksB,
                                 size_t blockCount);
bool sha1HasShaExtensions();
// The fastest block function this processor runs.
Sha1BlockFunction sha1BestBlockFunction();

class CSHA1 {
 public:
  static constexpr size_t kDigestSize = 20;

  explicit CSHA1(Sha1BlockFunction blocks = sha1BestBlockFunction());
  void reset();
  void addBytes(const void* data, size_t count);
  // Pads and ends the message; getDigest then delivers its digest.
  void finish();
  void getDigest(uint8_t digest[kDigestSize]) const;

  // The digest of one buffer, in one call.
  static void digestOf(const void* data, size_t count, uint8_t digest[kDigestSize],
                       Sha1BlockFunction blocks = sha1BestBlockFunction());
  // The digests of two buffers of the same length, made side by side where
  // the processor gains from it: the same digests as two digestOf calls.
  static void digestPairOf(const void* dataA, const void* dataB, size_t count, uint8_t digestA[kDigestSize],
                           uint8_t digestB[kDigestSize]);

 private:
  Sha1BlockFunction blocks_;
  uint32_t state_[5];
  uint64_t totalBytes_ = 0;
  uint8_t pending_[64];
  size_t pendingCount_ = 0;
};
