// heapRoomFor and heapRoom (heap_room.h): the room is made where
// allocation.h's largeBlocksAdvised holds, below glibc's threshold for
// blocks of their own, which keepFreedMemory raises to 32 MiB.
#include "base/heap_room.h"

#include <cstdint>
#include <cstdlib>

#include "base/allocation.h"

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

std::size_t wholeHugePages(std::size_t bytes) { return (bytes + hugePage - 1) & ~(hugePage - 1); }

}  // namespace

std::size_t heapRoomFor(std::size_t inputBytes) {
  if (inputBytes < heapRoomSmallestInput || inputBytes > heapRoomLargestInput) return 0;
  return wholeHugePages(heapRoomPerInputByte * inputBytes) + hugePage;
}

heapRoom::heapRoom(std::size_t bytes) {
  if (!largeBlocksAdvised || bytes == 0) return;
  // The room and the huge page before it are taken from the top of the
  // heap, which grows to hold them and, given back, keeps them: the heap
  // is not trimmed (keepFreedMemory).
  void* const room = std::malloc(bytes + hugePage);
  if (room == nullptr) return;
  const auto at = reinterpret_cast<std::uintptr_t>(room);
  const std::uintptr_t page = (at + hugePage - 1) & ~std::uintptr_t{hugePage - 1};
  std::free(room);
  // Taken up to the huge page and never written but for its header, so
  // that the next allocations start on that page: the huge page that
  // holds the heap's last used bytes keeps its small pages.
  constexpr std::size_t headers = 64;
  if (page - at > headers && (filler = std::malloc(page - at - headers)) == nullptr) return;
  void* const start = reinterpret_cast<void*>(page);
  if (adviseHugePages(start, bytes)) first = start;
}

heapRoom::~heapRoom() { std::free(filler); }
