// The byte masks of a block, from SSE2 (where the build targets it) and from
// the plain word arithmetic, against a byte-by-byte comparison; the lowest
// and highest set bits and the count of set bits of a word.
#include "base/intrinsics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

std::uint64_t maskByBytes(const char* block, char sought) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i)
    if (block[i] == sought) mask |= std::uint64_t{1} << i;
  return mask;
}

TEST(Intrinsics, ByteMasksOfABlock) {
  // Blocks of the sought bytes, their neighbours in value, zero and bytes
  // with the high bit set, dense and sparse, at every alignment.
  std::mt19937 rng(5);
  const char alphabet[] = {'\n', ',', '>', '\x0B', '-', '\0', '\x80', '\xFF', '\x8A', 'a'};
  char buffer[64 + 16];
  for (int round = 0; round < 4000; ++round) {
    const std::size_t spread = 1 + rng() % 10;  // how many of the bytes appear
    for (char& ch : buffer) ch = alphabet[rng() % spread];
    const char* const block = buffer + round % 16;
    const byteMasks fast = findBytes64(block, '\n', ',', '>');
    const byteMasks plain = portableByteMasks(block, '\n', ',', '>');
    for (const byteMasks& m : {fast, plain}) {
      ASSERT_EQ(m.first, maskByBytes(block, '\n')) << "round " << round;
      ASSERT_EQ(m.second, maskByBytes(block, ',')) << "round " << round;
      ASSERT_EQ(m.third, maskByBytes(block, '>')) << "round " << round;
    }
  }
}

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
