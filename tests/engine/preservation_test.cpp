// The analysis on inputs built to cross its thresholds, budgets and
// caches, under the default settings and under settings that force each
// of its paths, checked against the pass-by-pass model and, where the
// schemas are small, the explicit projections.
#include "engine/preservation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "forced_paths.h"
#include "interface/compile_sets.h"
#include "interface/loaders.h"
#include "model.h"
#include "shapes.h"
#include "test_util.h"
#include "text/compiled.h"

namespace {

// Every setting on `rounds` inputs of each shape, made by form, against the
// verdict that expected gives; both verdicts must occur for every shape.
template <typename Form, typename Expected>
void everySettingOnEveryShape(Form form, unsigned seed, int rounds, Expected expected) {
  for (const shape& sh : shapes) {
    shaper g(seed);
    int preserved = 0;
    for (int round = 0; round < rounds; ++round) {
      const input in = (sh.*form)(g);
      SCOPED_TRACE(std::string(sh.name) + ", round " + std::to_string(round) + ": " +
                   (in.D.getN() <= 50 ? dump(in.D) + "with " : std::string()) + dump(in.F));
      const bool verdict = expected(in);
      const compiled c = compile(in.D, in.F);
      for (const setting& s : settings) ASSERT_EQ(preserves(c, make(s)), verdict) << s.name;
      preserved += verdict;
    }
    EXPECT_GT(preserved, 0) << sh.name;
    EXPECT_LT(preserved, rounds) << sh.name;
  }
}

// Small shapes against the three references, which must agree.
TEST(Preservation, ForcedPathsMatchExplicitProjections) {
  everySettingOnEveryShape(&shape::small, 1234, 40, [](const input& in) {
    const bool verdict = explicitRetain(in.D, in.F);
    EXPECT_EQ(modelRetain(in.D, in.F), verdict);
    EXPECT_EQ(textbookRetain(in.D, in.F), verdict);
    return verdict;
  });
}

// Medium shapes, which cross the default thresholds, against the textbook
// test (the model is too slow here; the small shapes check the textbook
// test against it).
TEST(Preservation, MediumShapesMatchTextbookTest) {
  everySettingOnEveryShape(&shape::medium, 99, 10,
                           [](const input& in) { return textbookRetain(in.D, in.F); });
}

// A closure that restarts from a kept closure which already covers its
// schema is not finished, and must not be kept as the closure of its start
// name: it lacks what the start name's later dependencies add, so every Z
// grown through it came out too small. Both inputs are preserved.
TEST(Preservation, RestartedClosureIsKeptOnlyOnceFinished) {
  std::string fan, fanQ;
  for (int i = 1; i <= 70; ++i) {
    fan += (i > 1 ? "," : "") + ("y" + std::to_string(i));
    fanQ += (i > 1 ? "," : "") + ("q" + std::to_string(i));
  }
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a wide closure of b met from s through a",
       "b," + fan + "\nb,e\nb,f\ns,a\na,b\na,d\na,f\nd,t\na," + fanQ + "\nb -> " + fan +
           "\nb -> e,f\ns -> t\ns -> a\na -> " + fanQ + "\na -> b\na -> d\nd -> t\n"},
      {"short closures, every one kept",
       "n1,n1y0,n1y1,n1y2,n1y3\nn4,n4y0,n4y1\nn2,n2y0,n2y1,n2y2\nn5,n5x0\nn5x0,n5x1\n"
       "n5x1,n5x2\nn7,n0\nn6,n6\nn2,n7\nn7,n2\nn4,n5\nn1,n4\nn2,n5\nn5,n0\nn2,n2\nn6,n3\n"
       "n6,n7\nn5,n7\nn5,n4\n"
       "n1->n1y0,n1y1,n1y2,n1y3\nn4->n4y0,n4y1\nn2->n2y0,n2y1,n2y2\nn5->n5x0\nn5x0->n5x1\n"
       "n5x1->n5x2\nn5->n5x2\nn0->n0\nn7->n0\nn6->n6\nn2->n7\nn7->n2\nn4->n5\nn1->n4\n"
       "n2->n5\nn6->n4\nn5->n0\nn2->n5,n2\nn6->n3,n7\nn5->n7,n4\n"},
  };
  for (const auto& c : cases) {
    const set<set<std::string>> D = CreateDecomposition(c.text);
    const set<dependancy> F = CreateDepset(c.text);
    ASSERT_TRUE(modelRetain(D, F)) << c.name;
    const compiled comp = compile(D, F);
    for (const setting& s : settings)
      EXPECT_TRUE(preserves(comp, make(s))) << c.name << ", " << s.name;
  }
}

}  // namespace
