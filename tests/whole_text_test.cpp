// Loading and the report work on the whole input text as well as on its
// list of lines; both ways must give the same results for every text.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input_text.h"
#include "loaders.h"
#include "report.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;



void expectSameBothWays(std::string_view text) {
  SCOPED_TRACE("text \"" + visible(text) + "\"");
  const std::vector<std::string_view> lines = splitLines(text);
  for (bool verdict : {true, false})
    ASSERT_TRUE(reportBytes(text, verdict) == reportBytes(lines, verdict));
  ASSERT_EQ(dump(CreateDecomposition(text)), dump(CreateDecomposition(lines)));
  ASSERT_EQ(dump(CreateDepset(text)), dump(CreateDepset(lines)));
}

TEST(WholeText, LineEndsAndKinds) {
  static const std::string texts[] = {
      "",         "\n",        "\r\n",        "\r",          "A,B",
      "A,B\n",    "A,B\r\n",   "A,B\r",       "A,B\r\r\n",   "A->B\rC,D\n",
      "\n\n",     "A\n\nB",    "A,B\nA , B\n", "A->B\r\nA -> B\nB->A",
      "A\0,B\n\0->\n"s,        "\xF5,\xFC\r\n\xEF\xBB\xBF->x\n",
      ",\n,,\n->\n-->\n->->\n", "A-B>C\n-\n>\n",
  };
  for (const std::string& text : texts) expectSameBothWays(text);
}

TEST(WholeText, RandomTexts) {
  std::mt19937 random(11);
  const char* const pieces[] = {"A", "B", " ", ",", "->", "-", ">", "\r", "\n", "\r\n", "a"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 30)(random);
    for (int i = 0; i < length; ++i)
      text += pieces[std::uniform_int_distribution<int>(0, 10)(random)];
    expectSameBothWays(text);
  }
}

}  // namespace
