#include <gtest/gtest.h>

#include "interface/analysis.h"
#include "model.h"
#include "test_util.h"

namespace {

// The result's names and their order show the pass rule: names of X first,
// then by pass, by the order of F, by right-side order.
TEST(Strangulated, ResultNamesInPassOrder) {
  static const struct {
    std::initializer_list<const char*> F;
    std::initializer_list<const char*> X;
    std::initializer_list<const char*> expected;
  } cases[] = {
      {{"A->B"}, {"A", "B"}, {"A", "B"}},
      {{"A->B", "B->C"}, {"A"}, {"A", "B", "C"}},
      {{"B->C", "A->B"}, {"A"}, {"A", "B", "C"}},
      {{"A->B", "B->C", "A->D"}, {"A"}, {"A", "B", "D", "C"}},
      {{"A->A", "A->B"}, {"A"}, {"A", "B"}},
      {{"C->D", "A->B", "B->C"}, {"A"}, {"A", "B", "C", "D"}},
      {{}, {"B", "A", "B"}, {"B", "A", "B"}},
      {{"A->B"}, {}, {}},
      {{"->B"}, {"A"}, {"A"}},
      {{"->B"}, {"A", ""}, {"A", "", "B"}},
      {{"A->B,B,A"}, {"A"}, {"A", "B"}},
      {{"A->B"}, {"A", "A"}, {"A", "B"}},
      {{"C->B"}, {"A", "A"}, {"A", "A"}},
      {{"B,C->D", "A->C", "A->B"}, {"A"}, {"A", "C", "B", "D"}},
  };
  for (const auto& c : cases) {
    set<dependancy> F;
    for (const char* text : c.F) F.push(dependancy(text));
    const set<std::string> X = names(c.X);
    SCOPED_TRACE(dump(F) + " closing " + dump(X));
    EXPECT_EQ(dump(strangulated(F, X)), dump(names(c.expected)));
  }
}

TEST(Strangulated, EmptyLeftSideAppliesInFirstPass) {
  set<dependancy> F = depset({"B->C"});
  F.push(dependancy(set<std::string>(), names({"B"})));
  EXPECT_EQ(dump(strangulated(F, names({"A"}))), "{A, B, C}");
  EXPECT_EQ(dump(strangulated(F, set<std::string>())), "{B, C}");
}

TEST(Strangulated, LongChainHasNoPassLimit) {
  set<dependancy> F;
  const int links = 5 * MAX;
  for (int i = links; i >= 1; --i)
    F.push(dependancy("A" + std::to_string(i) + "->A" + std::to_string(i + 1)));
  const set<std::string> result = strangulated(F, names({"A1"}));
  ASSERT_EQ(result.getN(), links + 1);
  for (int i = 0; i <= links; ++i) EXPECT_EQ(result[i], "A" + std::to_string(i + 1));
}

// The fast closure against the pass-by-pass model, name for name and order
// for order: small inputs, and medium ones with long chains of releases,
// left sides sharing names and many dependencies applied in one pass.
TEST(Strangulated, MatchesPassByPassModel) {
  static const struct {
    const char* name;
    unsigned seed;
    int rounds, minAlphabet, moreAlphabet, maxDeps, maxX;
  } cases[] = {
      {"small", 20261220, 4000, 2, 7, 10, 4},
      {"medium", 99, 300, 10, 30, 120, 3},
  };
  for (const auto& c : cases) {
    randomInputs random(c.seed);
    for (int round = 0; round < c.rounds; ++round) {
      const int alphabet = c.minAlphabet + random.below(c.moreAlphabet);
      const set<dependancy> F = random.dependencies(alphabet, c.maxDeps, 3);
      const set<std::string> X = random.list(alphabet, c.maxX);
      SCOPED_TRACE(std::string(c.name) + ": " + dump(F) + " closing " + dump(X));
      ASSERT_EQ(dump(strangulated(F, X)), dump(modelClosure(F, X)));
      ASSERT_TRUE(strangulated(F, X) == modelClosure(F, X));
    }
  }
}

}  // namespace
