/*
 * Feeds the same text to both loaders and checks what each one takes from it: lines with an arrow
 * become dependencies, other lines with a comma become schemas, and the rest is dropped. Results
 * are turned into plain lists, so order, repeated names and empty names are all compared. Fixed
 * cases come first, then random texts against a simple line-by-line model, then an input with many
 * long entries.
 */
#include "interface/loaders.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "test_util.h"

namespace {

using list = std::vector<std::string>;

// The text of lines, each but the last followed by LF.
std::string textOf(const std::vector<std::string>& lines) {
  std::string text;
  // The break goes before each line but the first, so the last line ends with the text and not
  // with LF.
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i];
  return text;
}

std::vector<list> schemasOf(const set<set<std::string>>& D) {
  std::vector<list> out;
  for (const set<std::string>& schema : D) out.emplace_back(schema.begin(), schema.end());
  return out;
}

// Compares dependencies in their dump() form, which has no blanks around the arrow or commas.
list dependenciesOf(const set<dependancy>& F) {
  list out;
  for (const dependancy& d : F) out.push_back(dump(d));
  return out;
}

// Brackets make blanks at the ends of a line, and empty lines, visible in a failure message.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "[" + line + "]";
  return out;
}

TEST(Loaders, LinesLoadByKind) {
  static const struct {
    std::vector<std::string> lines;
    std::vector<list> schemas;
    list dependencies;  // as dump() writes them
  } cases[] = {
      {{"A,B->C,D"}, {}, {"A,B->C,D"}},
      {{"A"}, {}, {}},
      {{"A,"}, {{"A", ""}}, {}},
      {{""}, {}, {}},
      {{"   "}, {}, {}},
      {{"A,B", " A , B "}, {{"A", "B"}}, {}},
      {{"A,B", "B,A"}, {{"A", "B"}, {"B", "A"}}, {}},
      {{"A,B", "A,B"}, {{"A", "B"}}, {}},
      {{"A->B", "A->B"}, {}, {"A->B"}},
      {{"A,B->C", "B,A->C"}, {}, {"A,B->C", "B,A->C"}},
      {{"A->B,C", "  A -> B , C "}, {}, {"A->B,C"}},
      {{"A->B", "A->B,B"}, {}, {"A->B", "A->B,B"}},
      {{"A,\tB", "A,B"}, {{"A", "\tB"}, {"A", "B"}}, {}},
      {{"a,b", "A,B"}, {{"a", "b"}, {"A", "B"}}, {}},
      {{"Schemas: R1, R2"}, {{"Schemas: R1", "R2"}}, {}},
      {{"see -> below"}, {}, {"see->below"}},
      {{"A-B>C,D"}, {{"A-B>C", "D"}}, {}},
      {{"A->B->C"}, {}, {"A->B->C"}},
      {{",", ",,"}, {{"", ""}, {"", "", ""}}, {}},
      {{"A,B\r"}, {{"A", "B\r"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.lines));
    const std::string lines = textOf(c.lines);
    // Both loaders see all lines, so each must also skip the other's: "A,B->C,D" has commas but
    // yields no schema.
    EXPECT_EQ(schemasOf(CreateDecomposition(lines)), c.schemas);
    EXPECT_EQ(dependenciesOf(CreateDepset(lines)), c.dependencies);
  }
}

TEST(Loaders, EachKindKeepsTheOrderOfFirstAppearance) {
  const std::vector<std::string> lines = {"C->D",  "B,C",    "A->B", "",    "A,B",
                                          "B , C", "C -> D", "B->C", "C,D", "A,B"};
  // "B , C" and the second "A,B" repeat earlier schemas once blanks are removed, so they add
  // nothing and do not move the first ones.
  EXPECT_EQ(schemasOf(CreateDecomposition(textOf(lines))),
            (std::vector<list>{{"B", "C"}, {"A", "B"}, {"C", "D"}}));
  EXPECT_EQ(dependenciesOf(CreateDepset(textOf(lines))), (list{"C->D", "A->B", "B->C"}));
}

// The loaders keep an index of their own to find duplicates; they must load
// exactly what plain push onto a set loads, line by line.
TEST(Loaders, SameAsPushingEveryLine) {
  randomInputs random(5);
  // So few pieces make duplicates frequent, some of them only after trimming, as with "A" and "A
  // ".
  const char* const pieces[] = {"A", "B", "", "A ", " B", "a"};
  for (int round = 0; round < 500; ++round) {
    std::vector<std::string> lines;
    for (int i = random.below(40); i > 0; --i) {
      std::string line;
      // Gives k + 1 names, with glue only while more names follow. A line of one name has neither
      // comma nor arrow and must be ignored by both loaders.
      for (int k = random.below(4); k >= 0; --k) {
        line += pieces[random.below(6)];
        const int glue = random.below(8);
        if (k > 0) line += glue == 0 ? "->" : glue == 1 ? " , " : ",";
      }
      lines.push_back(line);
    }
    set<set<std::string>> D;
    set<dependancy> F;
    for (const std::string& line : lines) {
      // The arrow is tested before the comma, because a dependency line may hold commas as well.
      if (line.find("->") != std::string::npos)
        F.push(dependancy(line));
      else if (line.find(',') != std::string::npos)
        D.push(set<std::string>(line));
    }
    SCOPED_TRACE(joined(lines));
    ASSERT_EQ(schemasOf(CreateDecomposition(textOf(lines))), schemasOf(D));
    ASSERT_EQ(dependenciesOf(CreateDepset(textOf(lines))), dependenciesOf(F));
  }
}

TEST(Loaders, NoBoundOnSchemasDependenciesOrNames) {
  std::vector<std::string> lines;
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += (i ? "," : "") + std::string("W") + std::to_string(i);
  // The second pass repeats the first exactly, so the counts must stay at 151: 150 small entries
  // and the wide one.
  for (int copy = 0; copy < 2; ++copy) {
    for (int i = 0; i < 150; ++i) {
      const std::string n = std::to_string(i);
      lines.push_back("S" + n + ", T" + n);
      lines.push_back("S" + n + " -> T" + n);
    }
    lines.push_back(wide);
    lines.push_back(wide + "->" + wide);
  }
  const set<set<std::string>> D = CreateDecomposition(textOf(lines));
  const set<dependancy> F = CreateDepset(textOf(lines));
  ASSERT_EQ(D.getN(), 151);
  ASSERT_EQ(F.getN(), 151);
  // Entries are indexed from 0 in order of appearance, so 149 is the last small one and 150 the
  // wide one with names W0 to W149.
  EXPECT_EQ(schemasOf(D)[149], (list{"S149", "T149"}));
  EXPECT_EQ(dump(F[149]), "S149->T149");
  EXPECT_EQ(D[150].getN(), 150);
  EXPECT_EQ(D[150][149], "W149");
  EXPECT_EQ(F[150].getA().getN(), 150);
  EXPECT_EQ(F[150].getB().getN(), 150);
}

}  // namespace
