// Every reader of the whole input text (the report writer, the loaders and
// the one-pass compiler) must see the lines that splitLines makes, and the
// same names in them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input_text.h"
#include "cli/report.h"
#include "engine/preservation.h"
#include "interface/analysis.h"
#include "interface/loaders.h"
#include "test_util.h"
#include "text/compiled.h"

namespace {

using namespace std::string_literals;

// Takes the lines of splitLines as the reference and rebuilds by hand what each reader should
// produce from them. The ASSERT macros return from this function only, so a caller's loop still
// goes on to its next text.
void expectSameBothWays(std::string_view text) {
  SCOPED_TRACE("text \"" + visible(text) + "\"");
  const std::vector<std::string_view> lines = splitLines(text);
  std::string copy;
  set<set<std::string>> D;
  set<dependancy> F;
  for (std::string_view line : lines) {
    // A last line without a newline gets one here too: "A,B" is expected in the report as "A,B\n".
    copy += std::string(line) + "\n";
    // The arrow is looked for before the comma, so "A,B->C" is a dependency; a line with neither,
    // such as "A", goes into no set but stays in the copy.
    if (line.find("->") != std::string_view::npos)
      F.push(dependancy(std::string(line)));
    else if (line.find(',') != std::string_view::npos)
      D.push(set<std::string>(std::string(line)));
  }
  // The verdict is handed to the writer, not computed, so both endings are checked for every text.
  for (bool verdict : {true, false})
    ASSERT_TRUE(reportBytes(text, verdict) ==
                copy + "\n" + std::string(verdict ? preservedText : notPreservedText) + "\n");
  ASSERT_EQ(dump(CreateDecomposition(text)), dump(D));
  ASSERT_EQ(dump(CreateDepset(text)), dump(F));
  const compiled c = compileText(text);
  // Counted over the lines and not taken from D, so a schema written twice counts twice: "A,B\nA ,
  // B\n" gives 2.
  ASSERT_EQ(
      c.schemas.size(),
      static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](std::string_view l) {
        return l.find(',') != std::string_view::npos && l.find("->") == std::string_view::npos;
      })));
  ASSERT_EQ(preserves(c, tuning{}), retain(D, F));
}

TEST(WholeText, LineEndsAndKinds) {
  // The s suffix on the text with zero bytes keeps it whole; a plain literal would end at its
  // first \0.
  static const std::string texts[] = {
      "",
      "\n",
      "\r\n",
      "\r",
      "A,B",
      "A,B\n",
      "A,B\r\n",
      "A,B\r",
      "A,B\r\r\n",
      "A->B\rC,D\n",
      "\n\n",
      "A\n\nB",
      "A,B\nA , B\n",
      "A->B\r\nA -> B\nB->A",
      "A\0,B\n\0->\n"s,
      "\xF5,\xFC\r\n\xEF\xBB\xBF->x\n",
      ",\n,,\n->\n-->\n->->\n",
      "A-B>C\n-\n>\n",
  };
  for (const std::string& text : texts) expectSameBothWays(text);
}

// An editor's byte-order mark at the very start is no part of the first
// name for any reader but the report writer, which copies it; elsewhere
// its bytes are a name's.
TEST(WholeText, ByteOrderMarkOnlyAtTheStart) {
  const std::string mark = "\xEF\xBB\xBF";
  struct row {
    std::string text;
    std::string firstSchema;
    bool preserved;
  };
  // With two marks only the first is dropped, so the second joins the name A. The schema then
  // lacks plain A, and A -> B is not preserved. A blank before the mark has the same effect.
  const row rows[] = {
      {mark + "A, B\nB, C\nA -> B\nB -> C\nC -> A\n", "{A, B}", true},
      {mark + "A -> B\nA, B\n", "{A, B}", true},
      {"A, B\n" + mark + "A, B\nA -> B\n", "{A, B}", true},
      {mark + mark + "A, B\nA -> B\n", "{" + mark + "A, B}", false},
      {" " + mark + "A, B\nA -> B\n", "{" + mark + "A, B}", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(visible(r.text));
    EXPECT_EQ(dump(CreateDecomposition(r.text)[0]), r.firstSchema);
    EXPECT_EQ(retain(CreateDecomposition(r.text), CreateDepset(r.text)), r.preserved);
    EXPECT_EQ(preserves(compileText(r.text), tuning{}), r.preserved);
    EXPECT_EQ(reportBytes(r.text, true).substr(0, r.text.find('\n')),
              r.text.substr(0, r.text.find('\n')));
  }
}

TEST(WholeText, RandomTexts) {
  std::mt19937 random(11);
  // Separate "-" and ">" pieces can land side by side and form an arrow. The index drawn below
  // runs to 10, so it must change with this list.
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
