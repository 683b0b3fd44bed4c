// The lowest and highest set bits and the count of set bits of words, at
// both ends of a word and in between.
#include "base/intrinsics.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Intrinsics, LowestHighestAndCountOfSetBits) {
  const struct {
    std::uint64_t word;
    int lowest, highest, count;
  } cases[] = {
      {1, 0, 0, 1},
      {std::uint64_t{1} << 63, 63, 63, 1},
      {~std::uint64_t{0}, 0, 63, 64},
      {0x00F0000000000100ULL, 8, 55, 5},
      {0x8000000000000001ULL, 0, 63, 2},
      {0x0000000100000000ULL, 32, 32, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lowestSetBit(c.word), c.lowest) << std::hex << c.word;
    EXPECT_EQ(highestSetBit(c.word), c.highest) << std::hex << c.word;
    EXPECT_EQ(bitCount(c.word), c.count) << std::hex << c.word;
  }
}

}  // namespace
