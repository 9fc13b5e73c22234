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

}  // namespace

// The instructions keep A in the highest lane of ABCD and E in the highest lane
// of its own register; schedule words are big-endian with W[t] in the highest lane.
SHA_TARGET void sha1BlocksShaExtensions(uint32_t state[5], const uint8_t* blocks, size_t blockCount) {
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

  for (; blockCount != 0; --blockCount, blocks += 64) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e0;
    __m128i m[4];
    for (int i = 0; i < 4; ++i) {
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
    }

    // Group 0 adds E directly; every later group derives E from the ABCD
    // that went into the group before it.
    __m128i e = _mm_add_epi32(e0, m[0]);
    __m128i previous = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e, 0);

#define SHA1_GROUP(i, f)                                                                 \
  do {                                                                                   \
    if ((i) >= 4) m[(i) & 3] = nextWords(m[(i) & 3], m[((i) + 1) & 3], m[((i) + 2) & 3], m[((i) + 3) & 3]); \
    e = _mm_sha1nexte_epu32(previous, m[(i) & 3]);                                       \
    previous = abcd;                                                                     \
    abcd = _mm_sha1rnds4_epu32(abcd, e, f);                                              \
  } while (0)

    SHA1_GROUP(1, 0);
    SHA1_GROUP(2, 0);
    SHA1_GROUP(3, 0);
    SHA1_GROUP(4, 0);
    SHA1_GROUP(5, 1);
    SHA1_GROUP(6, 1);
    SHA1_GROUP(7, 1);
    SHA1_GROUP(8, 1);
    SHA1_GROUP(9, 1);
    SHA1_GROUP(10, 2);
    SHA1_GROUP(11, 2);
    SHA1_GROUP(12, 2);
    SHA1_GROUP(13, 2);
    SHA1_GROUP(14, 2);
    SHA1_GROUP(15, 3);
    SHA1_GROUP(16, 3);
    SHA1_GROUP(17, 3);
    SHA1_GROUP(18, 3);
    SHA1_GROUP(19, 3);
#undef SHA1_GROUP

    e0 = _mm_sha1nexte_epu32(previous, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }

  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}
