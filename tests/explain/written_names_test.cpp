// How names are written in the explanation: bare where a reader can tell
// where they end, quoted with escapes otherwise.
#include "explain/written_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(WrittenNames, BareOrQuoted) {
  const struct {
    std::string name, written;
  } cases[] = {
      {"A", "A"},
      {"a_1.x-y>z", "a_1.x-y>z"},
      {"\xE1rv\xEDz", "\xE1rv\xEDz"},  // bytes from 0x80 up as they are
      {"", "''"},
      {"A B", "'A B'"},
      {"A\tB", "'A\\tB'"},
      {"B\x1a", "'B\\x1a'"},
      {"\x7f", "'\\x7f'"},
      {"\0"s, "'\\x00'"},
      {"it's", "'it\\'s'"},
      {"A\\x", "'A\\\\x'"},
      {"R1(A", "'R1(A'"},
      {"B)", "'B)'"},
      {"X;y", "'X;y'"},
      {"A:1", "'A:1'"},
      {"B->C", "'B->C'"},
      {"-", "-"},
      {">", ">"},
  };
  for (const auto& c : cases) {
    std::string out = "<";
    appendName(out, c.name);
    EXPECT_EQ(out, "<" + c.written) << c.written;
  }
}

}  // namespace
