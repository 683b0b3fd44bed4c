// The line numbers of the text places on both sides of the text size that
// 32-bit numbers cover, which no test input reaches by its size.
#include "text/text_places.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

TEST(LineNumbers, HoldEveryLineOfTheirText) {
  struct row {
    const char* name;
    std::size_t bytes;
    std::vector<std::size_t> lines;
  };
  const std::size_t limit = lineNumbers::narrowLimit;
  const std::vector<row> rows = {
      {"short text", 10, {1, 2, 11}},
      {"below the limit", limit - 1, {1, limit - 2, limit}},
      {"at the limit", limit, {1, limit, limit + 1}},
      {"far above", std::size_t{1} << 40, {3, std::size_t{1} << 33, (std::size_t{1} << 40) + 1}},
  };
  for (const row& r : rows) {
    lineNumbers n;
    n.resize(r.lines.size(), r.bytes);
    for (std::size_t i = 0; i < r.lines.size(); ++i) n.set(i, r.lines[i]);
    ASSERT_EQ(n.size(), r.lines.size()) << r.name;
    for (std::size_t i = 0; i < r.lines.size(); ++i) EXPECT_EQ(n[i], r.lines[i]) << r.name;
  }
}

}  // namespace
