// The byte masks of a block, from SSE2 (where the build targets it) and from
// the plain word arithmetic, against a byte-by-byte comparison; the count,
// the lowest and the highest of the set bits of a word, against a walk over
// its bits.
#include "base/intrinsics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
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

TEST(Intrinsics, BitsOfAWord) {
  std::mt19937_64 rng(9);
  std::uint64_t words[200] = {1,
                              2,
                              0x8000000000000000u,
                              ~std::uint64_t{0},
                              0x5555555555555555u,
                              0xAAAAAAAAAAAAAAAAu,
                              0x00FF00FF00FF00FFu};
  for (std::size_t k = 7; k < 200; ++k) words[k] = rng() & rng() >> (k % 64);
  for (const std::uint64_t word : words) {
    int count = 0, lowest = -1, highest = -1;
    for (int i = 0; i < 64; ++i)
      if ((word >> i) & 1) {
        ++count;
        if (lowest < 0) lowest = i;
        highest = i;
      }
    EXPECT_EQ(bitCount(word), count) << std::hex << word;
    if (word != 0) {
      EXPECT_EQ(lowestSetBit(word), lowest) << std::hex << word;
      EXPECT_EQ(highestSetBit(word), highest) << std::hex << word;
    }
  }
  EXPECT_EQ(bitCount(0), 0);
}

}  // namespace
