// Large blocks offered huge pages: the bytes of blocks on both sides of
// the size from which they are advised stay as written, and on Linux with
// huge pages on request the middle of a large block lies in a mapping
// marked for them. Zeroed blocks on both sides of the size from which
// they come from the system: zero, writable, handed back.
#include "base/allocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory_maps.h"

namespace {

TEST(Allocation, LargeBlocksOfferedHugePages) {
  for (const std::size_t size : {hugePageBlock - 1, hugePageBlock, 3 * hugePageBlock + 123}) {
    std::vector<unsigned char> block(size);
    for (std::size_t i = 0; i < size; i += 4093) block[i] = static_cast<unsigned char>(i * 7);
    for (std::size_t i = 0; i < size; i += 4093)
      ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << "size " << size << ", byte " << i;
  }
  // A range that holds no whole aligned 2 MiB is never advised.
  std::vector<char> small(4096);
  EXPECT_FALSE(adviseHugePages(small.data(), small.size()));
  if (!largeBlocksAdvised || !hugePagesOnRequest())
    GTEST_SKIP() << "no huge pages on request in this build or on this system";
  const std::unique_ptr<char[]> large(new char[2 * hugePageBlock]);
  const std::string flags = mappingOf(large.get() + hugePageBlock);
  ASSERT_FALSE(flags.empty()) << "no mapping found in /proc/self/smaps";
  EXPECT_NE(flags.find(" hg "), std::string::npos) << flags;
}

TEST(Allocation, ZeroedBlocksOnBothSidesOfTheSystemsPages) {
  for (const std::size_t size :
       {std::size_t{1}, systemPagesBlock - 1, systemPagesBlock, 2 * hugePageBlock + 5}) {
    auto* const block = static_cast<unsigned char*>(zeroedBlock(size));
    for (std::size_t i = 0; i < size; i += 997) {
      ASSERT_EQ(block[i], 0) << "size " << size << ", byte " << i;
      block[i] = static_cast<unsigned char>(i | 1);
    }
    ASSERT_EQ(block[size - 1],
              (size - 1) % 997 == 0 ? static_cast<unsigned char>((size - 1) | 1) : 0)
        << "size " << size << ", last byte";
    for (std::size_t i = 0; i < size; i += 997)
      ASSERT_EQ(block[i], static_cast<unsigned char>(i | 1)) << "size " << size << ", byte " << i;
    releaseZeroedBlock(block, size);
  }
  // A count whose bytes would wrap asks for more than any memory holds.
  EXPECT_THROW(zeroedArray<std::uint64_t>(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
}

}  // namespace
