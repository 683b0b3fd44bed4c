// Compiler intrinsics behind plain functions, each with a portable fallback
// for compilers that lack it: the index of the lowest set bit of a word,
// the number of its set bits,
// hints that fetch memory into the cache ahead of its use (no-ops where
// there is no such hint; they never change a result), a mark that forces
// a function inline, and the places of
// one or three given bytes in a block of 64 (SSE2 where the compiler targets it,
// plain word arithmetic otherwise; the same masks either way).
#ifndef FDPRESERVE_INTRINSICS_H
#define FDPRESERVE_INTRINSICS_H

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#if defined(_M_X64) || defined(_M_IX86)
#include <xmmintrin.h>
#endif
#endif

// Marks a function that is called on every byte or name of a hot loop and
// must be inlined there, whatever the compiler's own weighing says.
#if defined(__GNUC__) || defined(__clang__)
#define FDPRESERVE_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define FDPRESERVE_ALWAYS_INLINE __forceinline
#else
#define FDPRESERVE_ALWAYS_INLINE inline
#endif

// The index (0 to 63) of the lowest bit set in word.
// REQUIRES: word != 0
inline int lowestSetBit(std::uint64_t word) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctzll(word);
#elif defined(_MSC_VER) && defined(_M_X64)
  unsigned long index = 0;
  _BitScanForward64(&index, word);
  return static_cast<int>(index);
#else
  int index = 0;
  while ((word & 1) == 0) {
    word >>= 1;
    ++index;
  }
  return index;
#endif
}

// The index (0 to 63) of the highest bit set in word.
// REQUIRES: word != 0
inline int highestSetBit(std::uint64_t word) {
#if defined(__GNUC__) || defined(__clang__)
  return 63 - __builtin_clzll(word);
#elif defined(_MSC_VER) && defined(_M_X64)
  unsigned long index = 0;
  _BitScanReverse64(&index, word);
  return static_cast<int>(index);
#else
  int index = 63;
  while ((word >> index) == 0) --index;
  return index;
#endif
}

// Calls f(offset + i) for each bit i set in word, lowest first.
template <typename F>
FDPRESERVE_ALWAYS_INLINE void forEachSetBit(std::uint64_t word, std::size_t offset, F f) {
  for (; word != 0; word &= word - 1) f(offset + static_cast<std::size_t>(lowestSetBit(word)));
}

// The number of bits set in word.
inline int bitCount(std::uint64_t word) {
#if (defined(__GNUC__) || defined(__clang__)) && \
    !((defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__))
  return __builtin_popcountll(word);
#else
  // Sums of bits in place, in a handful of instructions: an x86 build for
  // processors without POPCNT would otherwise call a library routine.
  word -= (word >> 1) & 0x5555555555555555u;
  word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((word * 0x0101010101010101u) >> 56);
#endif
}

// Fetches the cache line at address for reading.
inline void prefetchForRead(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  (void)address;
#endif
}

// Fetches the cache line at address for writing.
inline void prefetchForWrite(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 1);
#else
  prefetchForRead(address);
#endif
}

// Bit i of each mask is set where byte i of the block equals that byte.
struct byteMasks {
  std::uint64_t first, second, third;
};

// The masks of a, b and c over the 64 bytes at block, from plain word
// arithmetic: eight bytes at a time, each compared without a branch (a
// byte whose value is zero after an exclusive or with the one sought
// sets its high bit, with no carry from one byte to the next), the high
// bits then gathered by one multiplication. The words are assembled from
// bytes in memory order, so that the masks do not depend on byte order.
inline std::uint64_t portableByteMask(const unsigned char* bytes, unsigned char sought) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t spread = sought * 0x0101010101010101ULL;
  std::uint64_t mask = 0;
  for (int w = 0; w < 8; ++w) {
    const unsigned char* b = bytes + 8 * w;
    std::uint64_t word = 0;
    for (int k = 7; k >= 0; --k) word = word << 8 | b[k];
    const std::uint64_t x = word ^ spread;
    const std::uint64_t high = ~(((x & low7) + low7) | x | low7);  // 0x80 where x's byte is 0
    mask |= ((high >> 7) * 0x0102040810204080ULL >> 56) << (8 * w);
  }
  return mask;
}

inline byteMasks portableByteMasks(const char* block, char a, char b, char c) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(block);
  return {portableByteMask(bytes, static_cast<unsigned char>(a)),
          portableByteMask(bytes, static_cast<unsigned char>(b)),
          portableByteMask(bytes, static_cast<unsigned char>(c))};
}

// The masks of a, b and c over the 64 bytes at block (no alignment
// needed).
inline byteMasks findBytes64(const char* block, char a, char b, char c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  std::uint64_t ma = 0, mb = 0, mc = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const int shift = 16 * k;
    ma |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, va)))}
          << shift;
    mb |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vb)))}
          << shift;
    mc |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vc)))}
          << shift;
  }
  return {ma, mb, mc};
#else
  return portableByteMasks(block, a, b, c);
#endif
}

// The mask of c over the 64 bytes at block, as findBytes64 makes each of
// its three.
inline std::uint64_t findByte64(const char* block, char c) {
#if defined(__SSE2__)
  const __m128i vc = _mm_set1_epi8(c);
  std::uint64_t m = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    m |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vc)))}
         << (16 * k);
  }
  return m;
#else
  return portableByteMask(reinterpret_cast<const unsigned char*>(block),
                          static_cast<unsigned char>(c));
#endif
}

#endif  // FDPRESERVE_INTRINSICS_H
