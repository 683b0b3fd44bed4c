// keepFreedMemory, and on Linux with glibc the replaceable allocation
// functions: malloc and free as the library's own do, with huge pages
// advised for large blocks. Not under the address sanitizer, which brings
// allocation functions of its own.
#include "base/allocation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define FDPRESERVE_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FDPRESERVE_SANITIZER_ALLOCATOR 1
#endif
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE) && \
    !defined(FDPRESERVE_SANITIZER_ALLOCATOR)
#define FDPRESERVE_HUGE_PAGES 1
#endif

#if defined(FDPRESERVE_HUGE_PAGES)
const bool largeBlocksAdvised = true;
#else
const bool largeBlocksAdvised = false;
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

#if defined(FDPRESERVE_HUGE_PAGES)

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size != 0 ? size : 1)) {
      if (size >= hugePageBlock) adviseHugePages(block, size);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#endif
