// The heap's room: its size on both sides of each input size that bounds
// it and of a whole huge page; and where huge pages are asked for and
// offered, the room starts on a huge page of the heap, in a mapping marked
// for them to its end. The plain run of the end-to-end test over the large
// fixture skip-chain-forward.txt (290 KiB) takes the room and gives its
// report byte for byte, and memcheck finds nothing left taken after it
// (tests/valgrind.sh).
#include "base/heap_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "base/allocation.h"
#include "base/memory_maps.h"

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

TEST(HeapRoom, SizeForTheInput) {
  static const struct {
    std::size_t input, room;
  } cases[] = {
      {0, 0},
      {heapRoomSmallestInput - 1, 0},
      {heapRoomSmallestInput, 4 * MiB},  // 768 KiB: one huge page, and one more
      {699050, 4 * MiB},                 // 3 times is 2 MiB less 2 bytes
      {699051, 6 * MiB},                 // and 1 byte more
      {heapRoomLargestInput, 14 * MiB},
      {heapRoomLargestInput + 1, 0},
      {std::size_t{1} << 40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input of " + std::to_string(c.input) + " bytes");
    EXPECT_EQ(heapRoomFor(c.input), c.room);
  }
}

TEST(HeapRoom, OnHugePagesOfTheHeap) {
  EXPECT_EQ(heapRoom(0).start(), nullptr);
  if (!largeBlocksAdvised || !hugePagesOnRequest()) {
    EXPECT_EQ(heapRoom(4 * MiB).start(), nullptr);
    GTEST_SKIP() << "no huge pages on request in this build or on this system";
  }
  keepFreedMemory();
  const std::size_t bytes = 4 * MiB;
  const heapRoom made(bytes);
  const char* room = static_cast<const char*>(made.start());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % (2 * MiB), 0u);
  for (const char* at : {room, room + bytes - 1}) {
    const std::string mapping = mappingOf(at);
    EXPECT_NE(mapping.find("[heap]"), std::string::npos) << mapping;
    EXPECT_NE(mapping.find(" hg "), std::string::npos) << mapping;
  }
}

}  // namespace
