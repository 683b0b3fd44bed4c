// The replaceable allocation functions, where largeBlocksAdvised: malloc
// and free as the library's own, with huge pages advised for the blocks of
// hugePageBlock bytes and more, and placed on huge pages where
// hugePageRoom says so. Built into the tool and the unit tests
// only, not into the base library, so that no other program (the
// benchmark's floor among them) takes them up in place of the library's.
#include <cstdlib>
#include <new>

#include "base/allocation.h"

#if defined(FDPRESERVE_HUGE_PAGES)

namespace {

// A block of size bytes (none under one huge page is placed or advised),
// or nullptr when there is no memory for it.
void* allocate(std::size_t size) {
  if (size < hugePage) return std::malloc(size != 0 ? size : 1);
  if (const std::size_t room = hugePageRoom(size)) {
    void* block = nullptr;
    if (posix_memalign(&block, hugePage, room) != 0) return nullptr;
    adviseHugePages(block, room);
    return block;
  }
  void* block = std::malloc(size);
  if (block != nullptr && size >= hugePageBlock) adviseHugePages(block, size);
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = allocate(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#endif
