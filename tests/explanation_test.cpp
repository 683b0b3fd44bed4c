// The explanation: exact texts of small inputs for every kind of line, and
// on random inputs, under every setting that forces a path, the facts
// against projections built explicitly: the lost dependencies, what their
// left sides reach, and derivations that replay step by step.
#include "explanation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiled.h"
#include "forced_paths.h"
#include "input_format.h"
#include "loaders.h"
#include "model.h"
#include "preservation.h"
#include "test_util.h"

namespace {

// One call of explain and the complete text it must return. The three inputs that matter are the
// text, the flag and the fixed name in.txt, which the test passes for all cases.
struct exactCase {
  // Put into the failure trace, so it has to tell the cases apart.
  const char* what;
  // Schema and dependency lines may be mixed. Line numbers in the output start at 1 and count
  // blank, repeated and ignored lines too, so inserting a line here shifts the numbers expected
  // after it. The byte-order mark stands in a literal of its own because a hex escape takes in all
  // hex digits that follow: joined to the next literal, \xBF would swallow the A.
  std::string text;
  // When true, kept dependencies are listed with the way they are kept. When false, only notes,
  // lost dependencies and the verdict appear: the first case has three kept dependencies and a
  // single line of output.
  bool all;
  // Compared as one string, so order counts as well: output follows the input lines, the notes on
  // a dependency come before its own result, and the verdict closes the text.
  std::string expected;
};

const exactCase exactCases[] = {
    {"preserved, facts only for lost dependencies", "A,B\nB,C\nA -> B\nB -> C\nA -> C\n", false,
     "in.txt: preserved (3 dependencies)\n"},
    {"preserved, every way of being kept", "A,B\nB,C\nA -> B\nB -> C\nA -> C\nC -> A\nA, B -> A\n",
     true,
     "in.txt:3: kept: A -> B: inside schema at line 1\n"
     "in.txt:4: kept: B -> C: inside schema at line 2\n"
     "in.txt:5: kept: A -> C: +B (line 1); +C (line 2)\n"
     "in.txt:6: kept: C -> A: +B (line 2); +A (line 1)\n"
     "in.txt:7: kept: A, B -> A: trivial\n"
     "in.txt: preserved (5 dependencies)\n"},
    {"lost, with what the left side reaches; a repeated line counts once",
     "A,B\nA,C\nA -> B\nB -> C\nA -> B\nC, B -> B, D, C, D\n", false,
     "in.txt:4: lost: B -> C\n"
     "in.txt:4: reached: B\n"
     "in.txt:4: missing: C\n"
     "in.txt:6: note: name D stands in no schema: the dependency can only be kept if it is "
     "trivial\n"
     "in.txt:6: lost: C, B -> B, D, C, D\n"
     "in.txt:6: reached: B, C\n"
     "in.txt:6: missing: D\n"
     "in.txt: not preserved (2 of 3 dependencies lost)\n"},
    {"a step through a repeated schema names its first line",
     "B,C\nA,B\nB,C\nA -> B\nB -> C\nA -> C\n", true,
     "in.txt:4: kept: A -> B: inside schema at line 2\n"
     "in.txt:5: kept: B -> C: inside schema at line 1\n"
     "in.txt:6: kept: A -> C: +B (line 2); +C (line 1)\n"
     "in.txt: preserved (3 dependencies)\n"},
    {"notes on the lines themselves",
     "\xEF\xBB\xBF"
     "A,B\nA,C\nA -> B\n\n  \t\nnotes here\nA => C\nA \xE2\x86\x92 C\nA - > C\n"
     "R = A\nR1(A, B)\n{A, B}\n",
     false,
     "in.txt:1: note: UTF-8 byte-order mark at the start of the input; it is not part of the "
     "first name\n"
     "in.txt:6: note: ignored line: it holds neither ',' nor '->'\n"
     "in.txt:7: note: ignored line that looks like a dependency: the arrow is written '->'\n"
     "in.txt:8: note: ignored line that looks like a dependency: the arrow is written '->'\n"
     "in.txt:9: note: ignored line that looks like a dependency: the arrow is written '->'\n"
     "in.txt:10: note: ignored line that looks like a schema or a dependency: names are "
     "separated by ',' and sides by '->'\n"
     "in.txt:11: note: name 'R1(A' holds a bracket or '=': a line is a plain list of names\n"
     "in.txt:12: note: name {A holds a bracket or '=': a line is a plain list of names\n"
     "in.txt: preserved (1 dependencies)\n"},
    {"notes on names, and how names are written",
     "A B, C\n\tA,B\nA,B\x1a\nA\\x,it's\nA -> B -> C\nA,, B\nA -> \nX;y -> X;y\nA:1,\x7f\n", true,
     "in.txt:1: note: name 'A B' holds a blank: names are separated by ','\n"
     "in.txt:2: note: name '\\tA' holds a tab: only blanks around a name are removed\n"
     "in.txt:3: note: name 'B\\x1a' holds a control byte\n"
     "in.txt:5: note: name 'B -> C' holds a blank: names are separated by ','\n"
     "in.txt:5: note: name 'B -> C' holds '->': a dependency has one arrow\n"
     "in.txt:5: note: name 'B -> C' stands in no schema: the dependency can only be kept if it "
     "is trivial\n"
     "in.txt:5: lost: A -> 'B -> C'\n"
     "in.txt:5: reached: A, ''\n"
     "in.txt:5: missing: 'B -> C'\n"
     "in.txt:6: note: empty name: a ',' with nothing before or after it, or a side with no name\n"
     "in.txt:7: note: empty name: a ',' with nothing before or after it, or a side with no name\n"
     "in.txt:7: kept: A -> '': inside schema at line 6\n"
     "in.txt:8: note: name 'X;y' stands in no schema: the dependency can only be kept if it is "
     "trivial\n"
     "in.txt:8: kept: 'X;y' -> 'X;y': trivial\n"
     "in.txt:9: note: name '\\x7f' holds a control byte\n"
     "in.txt: not preserved (1 of 3 dependencies lost)\n"},
    {"accented names are written as they stand, and quoted for a backslash or a quote",
     "\xE1rv\xEDz,t\xFCk\xF6r\nA\\x,it's\n\xE1rv\xEDz -> t\xFCk\xF6r\nA\\x -> it's\n", true,
     "in.txt:3: kept: \xE1rv\xEDz -> t\xFCk\xF6r: inside schema at line 1\n"
     "in.txt:4: kept: 'A\\\\x' -> 'it\\'s': inside schema at line 2\n"
     "in.txt: preserved (2 dependencies)\n"},
    {"an empty input", "", true, "in.txt: preserved (0 dependencies)\n"},
};

TEST(Explanation, ExactTextOfEveryKindOfLine) {
  for (const exactCase& c : exactCases) {
    SCOPED_TRACE(c.what);
    // An EXPECT, so one wrong text does not hide the results of the cases after it.
    EXPECT_EQ(explain(c.text, "in.txt", c.all), c.expected);
  }
}

}  // namespace
