// Compiler intrinsics behind plain functions, each with a portable fallback
// for compilers that lack it: the index of the lowest set bit of a word, and
// hints that fetch memory into the cache ahead of its use (no-ops where
// there is no such hint; they never change a result).
#ifndef FDPRESERVE_INTRINSICS_H
#define FDPRESERVE_INTRINSICS_H

#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#if defined(_M_X64) || defined(_M_IX86)
#include <xmmintrin.h>
#endif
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

#endif  // FDPRESERVE_INTRINSICS_H
