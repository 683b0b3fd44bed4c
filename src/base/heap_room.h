// Room set aside at the top of the heap, ahead of a run's allocations, and
// offered huge pages. A run that reads a file of a few MB and compiles it
// touches every page of its text and its lists once; on small pages each
// first touch is a fault that costs about as much as the work on the page,
// where a huge page is zeroed at once for a fraction of that. Changes no
// byte of any block; a no-op where huge pages are not asked for.
#ifndef FDPRESERVE_HEAP_ROOM_H
#define FDPRESERVE_HEAP_ROOM_H

#include <cstddef>

// Inputs from this size on are worth the room: below it the run touches
// a hundred or so small pages of heap, whose faults cost about what one
// huge page zeroed whole does (bench/RESULTS.md, History).
constexpr std::size_t heapRoomSmallestInput = std::size_t{256} << 10;
// Inputs up to this size get the room. Their memory bound (three times the
// file and 20 MB) is mostly its fixed part, which leaves the few MB that
// whole huge pages may hold beyond the pages the run writes; from here on
// the large blocks are offered huge pages one by one (allocation.h).
constexpr std::size_t heapRoomLargestInput = std::size_t{4} << 20;
// The room per byte of input: the text, its compiled lists and the
// analysis's tables of the plain run, which reuses the text's memory once
// the text is freed, take about three times the file at most.
constexpr std::size_t heapRoomPerInputByte = 3;

// The bytes of room for a run over an input of inputBytes: 0 outside
// [heapRoomSmallestInput, heapRoomLargestInput], else heapRoomPerInputByte
// times the input and one huge page more, in whole huge pages.
std::size_t heapRoomFor(std::size_t inputBytes);

// Room of a given size at the top of the heap while the object lives: the
// heap grows by that many bytes, the next allocations start at its next
// huge page, and the room is offered huge pages. The block that fills the
// heap up to that page is held by the object and freed with it. Make it
// after keepFreedMemory, whose thresholds keep the room in the heap. Not
// copyable.
class heapRoom {
 public:
  explicit heapRoom(std::size_t bytes);
  ~heapRoom();
  heapRoom(const heapRoom&) = delete;
  heapRoom& operator=(const heapRoom&) = delete;

  // The room's first byte, on a huge page, when the system agreed (Linux
  // with glibc, huge pages on request); nullptr when nothing was offered.
  void* start() const { return first; }

 private:
  void* filler = nullptr;
  void* first = nullptr;
};

#endif  // FDPRESERVE_HEAP_ROOM_H
