// The SHA-1 block function on the x86 SHA extensions. Compiled for those
// instructions by a target attribute, so the rest of the program stays
// runnable on processors without them; it is only called after CPUID said yes.
#include "torrent/sha1.h"

#include <immintrin.h>

namespace {

#define SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// The next four schedule words from the previous sixteen (W[t-16..t-1] in four groups).
SHA_TARGET inline __m128i nextWords(__m128i m16, __m128i m12, __m128i m8, __m128i m4) {
  return _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(m16, m12), m8), m4);
}

// Compresses `blockCount` blocks of each of `Streams` independent messages.
// Within one message every group of four rounds waits for the one before it,
// so the processor idles between them; a second message's rounds fill those
// waits. Two is the most that fits the sixteen vector registers of x86-64.
//
// The instructions keep A in the highest lane of ABCD and E in the highest lane
// of its own register; schedule words are big-endian with W[t] in the highest lane.
template <int Streams>
SHA_TARGET inline void compressBlocks(uint32_t* const states[Streams], const uint8_t* const blocks[Streams],
                                      size_t blockCount) {
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd[Streams], e0[Streams];
  const uint8_t* next[Streams];
  for (int s = 0; s < Streams; ++s) {
    abcd[s] = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(states[s])), 0x1B);
    e0[s] = _mm_set_epi32(static_cast<int>(states[s][4]), 0, 0, 0);
    next[s] = blocks[s];
  }

  for (; blockCount != 0; --blockCount) {
    __m128i abcdSaved[Streams], eSaved[Streams], m[Streams][4], e[Streams], previous[Streams];
    for (int s = 0; s < Streams; ++s) {
      abcdSaved[s] = abcd[s];
      eSaved[s] = e0[s];
      for (int i = 0; i < 4; ++i) {
        m[s][i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(next[s] + 16 * i)), byteSwap);
      }
      next[s] += 64;
      // Group 0 adds E directly; every later group derives E from the ABCD
      // that went into the group before it.
      e[s] = _mm_add_epi32(e0[s], m[s][0]);
      previous[s] = abcd[s];
      abcd[s] = _mm_sha1rnds4_epu32(abcd[s], e[s], 0);
    }

#define SHA1_GROUP(i, f)                                                                                   \
  for (int s = 0; s < Streams; ++s) {                                                                      \
    if ((i) >= 4) {                                                                                        \
      m[s][(i)&3] = nextWords(m[s][(i)&3], m[s][((i) + 1) & 3], m[s][((i) + 2) & 3], m[s][((i) + 3) & 3]); \
    }                                                                                                      \
    e[s] = _mm_sha1nexte_epu32(previous[s], m[s][(i)&3]);                                                  \
    previous[s] = abcd[s];                                                                                 \
    abcd[s] = _mm_sha1rnds4_epu32(abcd[s], e[s], f);                                                       \
  }

    SHA1_GROUP(1, 0)
    SHA1_GROUP(2, 0)
    SHA1_GROUP(3, 0)
    SHA1_GROUP(4, 0)
    SHA1_GROUP(5, 1)
    SHA1_GROUP(6, 1)
    SHA1_GROUP(7, 1)
    SHA1_GROUP(8, 1)
    SHA1_GROUP(9, 1)
    SHA1_GROUP(10, 2)
    SHA1_GROUP(11, 2)
    SHA1_GROUP(12, 2)
    SHA1_GROUP(13, 2)
    SHA1_GROUP(14, 2)
    SHA1_GROUP(15, 3)
    SHA1_GROUP(16, 3)
    SHA1_GROUP(17, 3)
    SHA1_GROUP(18, 3)
    SHA1_GROUP(19, 3)
#undef SHA1_GROUP

    for (int s = 0; s < Streams; ++s) {
      e0[s] = _mm_sha1nexte_epu32(previous[s], eSaved[s]);
      abcd[s] = _mm_add_epi32(abcd[s], abcdSaved[s]);
    }
  }

  for (int s = 0; s < Streams; ++s) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(states[s]), _mm_shuffle_epi32(abcd[s], 0x1B));
    states[s][4] = static_cast<uint32_t>(_mm_extract_epi32(e0[s], 3));
  }
}

}  // namespace

SHA_TARGET void sha1BlocksShaExtensions(uint32_t state[5], const uint8_t* blocks, size_t blockCount) {
  uint32_t* const states[1] = {state};
  const uint8_t* const starts[1] = {blocks};
  compressBlocks<1>(states, starts, blockCount);
}

SHA_TARGET void sha1BlockPairsShaExtensions(uint32_t stateA[5], const uint8_t* blocksA, uint32_t stateB[5],
                                            const uint8_t* blocksB, size_t blockCount) {
  uint32_t* const states[2] = {stateA, stateB};
  const uint8_t* const starts[2] = {blocksA, blocksB};
  compressBlocks<2>(states, starts, blockCount);
}
