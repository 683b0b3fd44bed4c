// The text buffer hands on exactly the bytes put into it, in order, in
// pieces of bounded size, whether the pieces put are short, padded, or
// longer than the buffer itself.
#include "explain/text_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(TextBuffer, HandsOnEveryByteInOrderInBoundedPieces) {
  const std::size_t most = std::size_t{1} << 16;  // the buffer's size
  const struct {
    const char* what;
    std::size_t pieceLength;  // 0: random lengths up to 40
    std::size_t count;
  } cases[] = {
      {"short pieces that fill the buffer many times", 0, 20000},
      {"pieces of exactly the buffer's size", most, 3},
      {"pieces longer than the buffer", 3 * most + 5, 2},
      {"pieces one byte short of the buffer", most - 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(3);
    std::string expected, got;
    std::vector<std::size_t> sizes;
    const std::function<void(std::string_view)> sink = [&](std::string_view piece) {
      got += piece;
      sizes.push_back(piece.size());
    };
    {
      textBuffer out(sink);
      for (std::size_t i = 0; i < c.count; ++i) {
        const std::size_t n = c.pieceLength != 0 ? c.pieceLength : rng() % 41;
        // Room for putPadded to read past the piece's end.
        std::string piece(n + textBuffer::padding, '\0');
        for (std::size_t k = 0; k < n; ++k) piece[k] = static_cast<char>('a' + rng() % 26);
        const unsigned how = rng() % 4;
        if (how == 0) {
          out.put(std::string_view(piece.data(), n));
          expected.append(piece.data(), n);
        } else if (how == 1) {
          out.putPadded(piece.data(), n);
          expected.append(piece.data(), n);
        } else if (how == 2) {
          out.put(',', ' ');
          expected += ", ";
        } else {
          out.put('x');
          expected += 'x';
        }
      }
      out.flush();
    }
    EXPECT_EQ(got, expected);
    for (const std::size_t size : sizes) {
      if (size > most) {
        EXPECT_EQ(size, c.pieceLength) << "only a longer piece goes whole";
      }
    }
    EXPECT_GT(sizes.size(), 1u) << "the buffer never filled";
  }
}

}  // namespace
