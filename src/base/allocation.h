// How the process asks for memory. The analysis makes and frees large
// arrays one after another; by default glibc hands every freed block of
// more than 128 KiB back to the system and maps fresh pages for the next
// one, each page zeroed again when first touched. Keeping freed memory for
// reuse spares those faults without raising the peak (bench/RESULTS.md,
// History). A no-op elsewhere.
#ifndef FDPRESERVE_ALLOCATION_H
#define FDPRESERVE_ALLOCATION_H

#if defined(__GLIBC__)
#include <malloc.h>
#endif

inline void keepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB (glibc's largest threshold) come from the heap,
  // and the heap is not trimmed below 256 MiB of free space.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

#endif  // FDPRESERVE_ALLOCATION_H
