// keepFreedMemory and adviseHugePages (allocation.h); the allocation
// functions that use the latter are in allocation_functions.cpp.
#include "base/allocation.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB (glibc's largest threshold) come from the heap,
  // and the heap is not trimmed below 256 MiB of free space.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

bool adviseHugePages(void* block, std::size_t size) {
#if defined(FDPRESERVE_HUGE_PAGES)
  constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (at + huge - 1) & ~(huge - 1);
  const std::uintptr_t last = (at + size) & ~(huge - 1);
  return first < last && madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
#else
  (void)block;
  (void)size;
  return false;
#endif
}
