// The replaceable allocation functions, where largeBlocksAdvised: malloc
// and free as the library's own, with huge pages advised for the blocks of
// hugePageBlock bytes and more. Built into the tool and the unit tests
// only, not into the base library, so that no other program (the
// benchmark's floor among them) takes them up in place of the library's.
#include <cstdlib>
#include <new>

#include "base/allocation.h"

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
