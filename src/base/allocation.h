// How the process asks for memory. The analysis makes and frees large
// arrays one after another; by default glibc hands every freed block of
// more than 128 KiB back to the system and maps fresh pages for the next
// one, each page zeroed again when first touched. Keeping freed memory for
// reuse spares those faults without raising the peak; and large blocks
// backed by huge pages (where the system offers them on request) take one
// fault per 2 MiB instead of one per 4 KiB and far fewer misses of the
// address cache in the analysis's scattered reads (bench/RESULTS.md,
// History). A no-op elsewhere.
#ifndef FDPRESERVE_ALLOCATION_H
#define FDPRESERVE_ALLOCATION_H

#include <cstddef>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Huge pages are asked for on Linux with glibc, and not under a sanitizer,
// which brings allocation functions of its own.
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
constexpr bool largeBlocksAdvised = true;
#else
constexpr bool largeBlocksAdvised = false;
#endif

// Blocks of at least this many bytes are offered huge pages: smaller ones
// seldom hold a whole aligned 2 MiB, and small runs would pay for the
// zeroing of pages they do not use.
constexpr std::size_t hugePageBlock = std::size_t{4} << 20;

// Sets how freed memory is kept; called once, first thing in main.
void keepFreedMemory();

// Asks the system to back the whole 2 MiB pages inside [block, block +
// size) with huge pages; changes no byte. True when it was asked and
// agreed (largeBlocksAdvised, the system offers huge pages on request, and
// the range holds a whole aligned 2 MiB).
bool adviseHugePages(void* block, std::size_t size);

// Blocks of at least this many bytes that a table takes as zeroed pages
// come straight from the system (offered huge pages) and go back to it
// when released: a table that doubles would otherwise leave each block it
// outgrew in the heap, which keepFreedMemory keeps, beside the next.
// Smaller ones come from the heap, whose freed pages are taken again
// without a fault each.
constexpr std::size_t systemPagesBlock = hugePageBlock;

// A zeroed block of size bytes: from the system when size is at least
// systemPagesBlock and the system offers pages, else from the heap. Throws
// std::bad_alloc when there is no room.
void* zeroedBlock(std::size_t size);
// Hands back a block of zeroedBlock(size).
void releaseZeroedBlock(void* block, std::size_t size) noexcept;

// An array of size values of a type whose value of all zero bytes is its
// empty one, in a zeroedBlock: pages that are never written are never
// taken from the system.
template <typename T>
class zeroedArray {
 public:
  zeroedArray() = default;
  explicit zeroedArray(std::size_t size)
      : values(static_cast<T*>(zeroedBlock(bytesOf(size)))), count(size) {}
  zeroedArray(zeroedArray&& other) noexcept { swap(other); }
  zeroedArray& operator=(zeroedArray&& other) noexcept {
    zeroedArray(std::move(other)).swap(*this);
    return *this;
  }
  ~zeroedArray() {
    if (values != nullptr) releaseZeroedBlock(values, count * sizeof(T));
  }
  void swap(zeroedArray& other) noexcept {
    std::swap(values, other.values);
    std::swap(count, other.count);
  }
  T& operator[](std::size_t i) { return values[i]; }
  const T& operator[](std::size_t i) const { return values[i]; }
  T* data() { return values; }
  const T* data() const { return values; }
  std::size_t size() const { return count; }

 private:
  // The bytes of size values; a size whose bytes would wrap asks for more
  // than any memory holds, which zeroedBlock refuses.
  static std::size_t bytesOf(std::size_t size) {
    return size > static_cast<std::size_t>(-1) / sizeof(T) ? static_cast<std::size_t>(-1)
                                                           : size * sizeof(T);
  }
  T* values = nullptr;
  std::size_t count = 0;
};

#endif  // FDPRESERVE_ALLOCATION_H
