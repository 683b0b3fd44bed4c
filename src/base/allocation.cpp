// keepFreedMemory, adviseHugePages and the zeroed blocks (allocation.h);
// the allocation functions that use the second are in
// allocation_functions.cpp.
#include "base/allocation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Where the system's pages are taken: mmap on POSIX systems, VirtualAlloc
// on Windows; the page's build takes every block from the heap.
#if defined(_WIN32)
#define FDPRESERVE_SYSTEM_PAGES 1
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#elif (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#define FDPRESERVE_SYSTEM_PAGES 1
#include <sys/mman.h>
#endif

namespace {

#if defined(FDPRESERVE_SYSTEM_PAGES)
// Zeroed pages of the system, or nullptr.
void* systemPages(std::size_t size) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  if (size >= hugePageBlock) adviseHugePages(block, size);
  return block;
#endif
}

void releaseSystemPages(void* block, std::size_t size) {
#if defined(_WIN32)
  (void)size;
  VirtualFree(block, 0, MEM_RELEASE);
#else
  munmap(block, size);
#endif
}
#endif

}  // namespace

void* zeroedBlock(std::size_t size) {
#if defined(FDPRESERVE_SYSTEM_PAGES)
  if (size >= systemPagesBlock) {
    if (void* block = systemPages(size)) return block;
    throw std::bad_alloc();
  }
#endif
  if (void* block = std::malloc(size != 0 ? size : 1)) return std::memset(block, 0, size);
  throw std::bad_alloc();
}

void releaseZeroedBlock(void* block, std::size_t size) noexcept {
#if defined(FDPRESERVE_SYSTEM_PAGES)
  if (size >= systemPagesBlock) {
    releaseSystemPages(block, size);
    return;
  }
#endif
  (void)size;
  std::free(block);
}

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
